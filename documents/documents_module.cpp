/*
 * Loads shared libraries with dlopen and wraps their table of C function pointers in C++ calls.
 * Each call first checks that its table entry is present, then passes C structures that point into
 * objects living on its own stack or with the caller, and reads the answer through a guard that
 * releases it on return. Where the library calls back, exceptions are caught before they reach it
 * and become return codes. Modules loaded by name are kept in one map for the whole process, under
 * a mutex.
 */
#include "documents/documents_module.h"

#include "documents/module_abi.h"
#include "documents/sheet_view.h"

#include <dlfcn.h>

#include <map>
#include <mutex>

namespace trimelan::documents {

namespace {

// Codes are matched by name, not cast, so the order of SheetFormat may differ from that of the C
// enum.
int formatCode(SheetFormat format) {
    switch (format) {
        case SheetFormat::Xlsx:
            return TRIMELAN_FORMAT_XLSX;
        case SheetFormat::Ods:
            return TRIMELAN_FORMAT_ODS;
        case SheetFormat::Xls:
            return TRIMELAN_FORMAT_XLS;
        case SheetFormat::Csv:
            break;
    }
    return TRIMELAN_FORMAT_CSV;
}

// Frees a result of the module when it goes out of scope.
class Result {
public:
    // Takes over `result`, which may be null; `entry` is only borrowed and has to outlive this
    // object.
    Result(const trimelan_documents* entry, trimelan_result* result)
        : m_entry(entry), m_result(result) {}
    ~Result() {
        if (m_result)
            m_entry->release(m_result);
    }
    // A copy would release the same result a second time.
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;

    // A null result has no error to ask for, so it is reported as lack of memory before the module
    // is called. Otherwise the module's error is converted while the result that owns its texts is
    // still held.
    std::optional<DocumentError> error(const std::string& path) const {
        if (!m_result)
            return DocumentError{path, {}, {}, "недостаточно памяти"};
        if (const trimelan_error* failure = m_entry->error(m_result))
            return ErrorOfView(*failure);
        return std::nullopt;
    }
    const trimelan_sheet* sheet() const { return m_result ? m_entry->sheet(m_result) : nullptr; }

private:
    const trimelan_documents* m_entry;
    trimelan_result* m_result;
};

// The caller's editor as the module calls it. Nothing may be thrown through the module: a
// failure of the caller's side stops the edit and is the error.
struct EditContext {
    // One edit's state, reached by the callbacks through their void pointer. `changes` lives here,
    // not in the callback, because the module reads the changes after the callback has returned.
    SheetRowEditor& editor;
    std::optional<DocumentError> refused;
    ChangesView changes;

    // Called from the catch blocks. The file is left empty for EditSheet to fill in; the returned
    // 1 tells the module to stop.
    int failed() {
        refused = DocumentError{{}, {}, {}, "недостаточно памяти"};
        return 1;
    }
};

DocumentError notOffered(const std::string& path) {
    return DocumentError{path, {}, {}, "этого модуль не умеет"};
}

}  // namespace

std::vector<std::string> DocumentsModulePlaces(const std::string& programDir,
                                               std::string_view moduleName) {
    // Without this check an empty directory would turn into a search at the root, "/" plus the
    // module name.
    if (programDir.empty())
        return {};
    const std::string dir = programDir.ends_with('/') ? programDir : programDir + '/';
    const std::string name(moduleName);
    return {dir + name, dir + TRIMELAN_DOCUMENTS_FROM_PROGRAM + '/' + name};
}

// Tries the places in order and gathers one reason for each that fails, so the final message
// covers them all.
std::variant<void*, std::string> LoadModuleSymbol(const std::string& programDir,
                                                  std::string_view moduleName, const char* symbol,
                                                  const std::function<bool(void*)>& accept) {
    const std::vector<std::string> places = DocumentsModulePlaces(programDir, moduleName);
    std::string reasons;
    for (const std::string& place : places) {
        // RTLD_NOW makes an unresolved function fail here, where the next place can still be
        // tried, and not in the middle of a later call. RTLD_LOCAL keeps the module's symbols from
        // serving libraries loaded after it.
        void* handle = ::dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            // Has to be read before the next dl call, which may replace the text.
            const char* reason = ::dlerror();
            reasons += "\n  " + (reason ? std::string(reason) : place);
            continue;
        }
        // The module is never unloaded: Qt, once started in it, keeps code of its own running
        // until the program exits.
        if (void* address = ::dlsym(handle, symbol); address && (!accept || accept(address)))
            return address;
        ::dlclose(handle);
        // A missing symbol and a refusal by `accept` are reported with the same words.
        reasons += "\n  " + place + ": модуль другой версии";
    }
    return "модуль " + std::string(moduleName) + " не загружен:" + reasons;
}

std::variant<std::unique_ptr<DocumentsModule>, std::string> DocumentsModule::Load(
    const std::string& programDir, std::string_view moduleName) {
    const trimelan_documents* table = nullptr;
    auto loaded =
        LoadModuleSymbol(programDir, moduleName, TRIMELAN_DOCUMENTS_ENTRY, [&](void* entry) {
            // The check leaves the table in `table` as it runs. The search ends at the first
            // acceptance, so after a success this is the accepted module's table. After a failure
            // it may point into an unloaded library, and it is not used then.
            table = reinterpret_cast<trimelan_documents_entry_fn>(entry)();
            // The number is compared before any other field is read, since another number means
            // another layout.
            return table && table->abi == TRIMELAN_DOCUMENTS_ABI;
        });
    if (std::string* reason = std::get_if<std::string>(&loaded))
        return std::move(*reason);
    // The constructor is private, so std::make_unique cannot reach it.
    return std::unique_ptr<DocumentsModule>(new DocumentsModule(table));
}

std::variant<const DocumentsModule*, std::string> LoadedModule(const std::string& programDir,
                                                               std::string_view moduleName) {
    static std::mutex guard;
    static std::map<std::string, std::unique_ptr<DocumentsModule>, std::less<>> loaded;
    // Held during the loading too, so that two threads asking at once do not load the module
    // twice.
    const std::lock_guard lock(guard);
    // The key is the module name alone: once it is loaded, a later call with another programDir
    // gets the same module.
    if (const auto found = loaded.find(moduleName); found != loaded.end())
        return found->second.get();
    auto module = DocumentsModule::Load(programDir, moduleName);
    if (std::string* reason = std::get_if<std::string>(&module))
        return std::move(*reason);
    // The entry is made only after a success. Made earlier, it would leave a null pointer after a
    // failure, and the lookup above would return it.
    auto& kept = loaded[std::string(moduleName)];
    kept = std::move(std::get<std::unique_ptr<DocumentsModule>>(module));
    return kept.get();
}

std::variant<Sheet, DocumentError> DocumentsModule::ReadSheet(const std::string& path,
                                                              SheetFormat format) const {
    if (!m_entry->read_sheet)
        return notOffered(path);
    const Result result(m_entry, m_entry->read_sheet(path.c_str(), formatCode(format)));
    // Has to come before sheet(), which is null after a failure and is dereferenced below.
    if (std::optional<DocumentError> error = result.error(path))
        return std::move(*error);
    // The returned value is built before `result` is destroyed, while the module's cells still
    // exist.
    return SheetOfView(*result.sheet());
}

std::optional<DocumentError> DocumentsModule::WriteSheet(const std::string& path,
                                                         SheetFormat format, const Sheet& sheet,
                                                         CsvEncoding encoding) const {
    if (!m_entry->write_sheet)
        return notOffered(path);
    // Owns the C structures handed over below, so it must stay alive until the call returns.
    const SheetView view(sheet);
    const Result result(
        m_entry, m_entry->write_sheet(path.c_str(), formatCode(format),
                                      encoding == CsvEncoding::Utf8WithBom ? TRIMELAN_CSV_UTF8_BOM
                                                                           : TRIMELAN_CSV_CP1251,
                                      view.get()));
    return result.error(path);
}

// The module drives the edit and calls back into `editor` through three functions. They capture
// nothing, as a C function pointer requires, and get their state from `context`.
std::optional<DocumentError> DocumentsModule::EditSheet(
    const std::string& source, SheetFormat sourceFormat, const std::string* target,
    SheetFormat targetFormat, CsvEncoding encoding, SheetRowEditor& editor) const {
    if (!m_entry->edit_sheet)
        return notOffered(source);
    EditContext context{editor, std::nullopt, {}};
    trimelan_row_editor view{};
    view.context = &context;
    view.look = [](void* state, std::size_t row, const trimelan_row* cells) -> int {
        auto& self = *static_cast<EditContext*>(state);
        try {
            self.editor.Look(row, CellsOfView(*cells));
            return 0;
        } catch (...) {
            return self.failed();
        }
    };
    // The name comes with a size and need not end in a zero, hence the explicit length.
    // EditColumns is asked after Looked, once the editor knows the sheet; a refusal is stored and
    // ends the edit.
    view.looked = [](void* state, std::size_t columnCount, trimelan_text sheetName,
                     std::size_t* editColumns) -> int {
        auto& self = *static_cast<EditContext*>(state);
        try {
            self.refused =
                self.editor.Looked(columnCount, std::string(sheetName.data, sheetName.size));
            *editColumns = self.editor.EditColumns();
            return self.refused ? 1 : 0;
        } catch (...) {
            return self.failed();
        }
    };
    view.edit = [](void* state, std::size_t row, const trimelan_row* cells,
                   const trimelan_cell_change** changes, std::size_t* count) -> int {
        auto& self = *static_cast<EditContext*>(state);
        try {
            // The next call replaces these changes, so the pointers given out are good only until
            // then.
            self.changes.assign(self.editor.Edit(row, CellsOfView(*cells)));
            *changes = self.changes.data();
            *count = self.changes.size();
            return 0;
        } catch (...) {
            return self.failed();
        }
    };
    const Result result(
        m_entry, m_entry->edit_sheet(source.c_str(), formatCode(sourceFormat),
                                     target ? target->c_str() : nullptr, formatCode(targetFormat),
                                     encoding == CsvEncoding::Utf8WithBom ? TRIMELAN_CSV_UTF8_BOM
                                                                          : TRIMELAN_CSV_CP1251,
                                     &view));
    std::optional<DocumentError> error = result.error(source);
    // When the editor caused the stop, its own reason is returned in place of the module's. It
    // counts only if the module reports a failure as well.
    if (error && context.refused) {
        if (context.refused->file.empty())
            context.refused->file = source;
        return context.refused;
    }
    return error;
}

std::optional<DocumentError> DocumentsModule::WritePdf(const std::string& path,
                                                       const PrintJob& job) const {
    if (!m_entry->write_pdf)
        return notOffered(path);
    // Like the sheet view in WriteSheet, it has to outlive the call that reads it.
    const PrintJobView view(job);
    const Result result(m_entry, m_entry->write_pdf(path.c_str(), view.get()));
    return result.error(path);
}

// Two callbacks are nested: the module calls `each`, which runs `eachLine` with a sink, and the
// sink passes each line back to the module's `line`.
std::optional<DocumentError> DocumentsModule::WritePdfStream(
    const std::string& path, const std::string& title, const std::string& stamp,
    std::size_t headingLines, const std::function<bool(const LineSink& sink)>& eachLine) const {
    if (!m_entry->write_pdf_stream)
        return notOffered(path);
    // Wraps the pointer because the address of a const function object does not convert to void*
    // without a cast.
    struct Source {
        const std::function<bool(const LineSink& sink)>* eachLine;
    } source{&eachLine};
    // Nothing may be thrown through the module: a failure of the tool's own side ends the
    // lines as a read failure.
    const auto each = [](void* context, int (*line)(void* sink, trimelan_text text),
                         void* sink) -> int {
        try {
            const bool read =
                (*static_cast<Source*>(context)->eachLine)([&](std::string_view text) {
                    // The two sides use opposite signs: `line` returns 0 to go on, the sink
                    // returns true.
                    return line(sink, trimelan_text{text.data(), text.size()}) == 0;
                });
            return read ? 0 : 1;
        } catch (...) {
            return 1;
        }
    };
    trimelan_print_stream job{};
    // Title, stamp and `source` are passed by address, so they are good only while this call runs.
    job.title = {title.data(), title.size()};
    job.stamp = {stamp.data(), stamp.size()};
    job.lines = {&source, each};
    job.heading_lines = headingLines;
    const Result result(m_entry, m_entry->write_pdf_stream(path.c_str(), &job));
    return result.error(path);
}

}  // namespace trimelan::documents
