// The documents modules loaded at run time, for a program that must not map their libraries
// unless asked for: the spreadsheet module (libzip, libxlsxwriter) for a sheet, the print
// module (Qt) for a PDF.
//
// A module is looked for only at fixed places relative to the running program: beside it (a
// build tree) and in the library folder of its installation; never at a path from the
// environment, so no other code can be loaded in its place.
#pragma once

#include "documents/csv_writer.h"
#include "documents/print_layout.h"
#include "documents/sheet.h"
#include "documents/sheet_edit.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

struct trimelan_documents;

namespace trimelan::documents {

inline constexpr std::string_view SheetsModuleName = "libtrimelan-documents.so";
inline constexpr std::string_view PrintModuleName = "libtrimelan-print.so";

// Where a module is looked for, in order, for a program in programDir.
std::vector<std::string> DocumentsModulePlaces(const std::string& programDir,
                                               std::string_view moduleName);

// The address of `symbol` in the module of the first place that has it and for which `accept`
// (when given) says yes; the reason (UTF-8) when none does. An accepted module stays loaded.
std::variant<void*, std::string> LoadModuleSymbol(const std::string& programDir,
                                                  std::string_view moduleName, const char* symbol,
                                                  const std::function<bool(void*)>& accept = {});

class DocumentsModule {
public:
    // The module of the first place that has one; the reason (UTF-8) when none can be loaded.
    static std::variant<std::unique_ptr<DocumentsModule>, std::string> Load(
        const std::string& programDir, std::string_view moduleName);
    DocumentsModule(const DocumentsModule&) = delete;
    DocumentsModule& operator=(const DocumentsModule&) = delete;

    // A call the module does not offer fails with a reason saying so.
    std::variant<Sheet, DocumentError> ReadSheet(const std::string& path, SheetFormat format) const;
    std::optional<DocumentError> WriteSheet(const std::string& path, SheetFormat format,
                                            const Sheet& sheet, CsvEncoding encoding) const;
    std::optional<DocumentError> WritePdf(const std::string& path, const PrintJob& job) const;
    // The first sheet of `source` edited by `editor` into `target` (without one, only the
    // passes are made); what the editor refuses with is the error.
    std::optional<DocumentError> EditSheet(const std::string& source, SheetFormat sourceFormat,
                                           const std::string* target, SheetFormat targetFormat,
                                           CsvEncoding encoding, SheetRowEditor& editor) const;
    // The PDF of lines not held in memory: `eachLine` hands every line (UTF-8), from the first,
    // to its argument each time it is called (the module calls it twice), stops when that
    // returns false, and returns false when the lines could not be read.
    using LineSink = std::function<bool(std::string_view line)>;
    std::optional<DocumentError> WritePdfStream(
        const std::string& path, const std::string& title, const std::string& stamp,
        std::size_t headingLines, const std::function<bool(const LineSink& sink)>& eachLine) const;

private:
    explicit DocumentsModule(const trimelan_documents* entry) : m_entry(entry) {}

    const trimelan_documents* m_entry;
};

// The module of that name, loaded by the first call that needs it and kept for the rest of the
// program; the reason (UTF-8) when none can be loaded, and the next call tries again.
std::variant<const DocumentsModule*, std::string> LoadedModule(const std::string& programDir,
                                                               std::string_view moduleName);

}  // namespace trimelan::documents
