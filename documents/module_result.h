// What a call of a documents module gives back, shared by the entry tables of the two modules
// (spreadsheets, print). Internal to the modules: the tool sees only module_abi.h.
#pragma once

#include "documents/module_abi.h"
#include "documents/sheet.h"
#include "documents/sheet_view.h"

#include <memory>
#include <optional>

struct trimelan_result {
    std::optional<trimelan::documents::Sheet> sheet;
    std::optional<trimelan::documents::DocumentError> error;
    std::unique_ptr<trimelan::documents::SheetView> sheetView;
    std::unique_ptr<trimelan::documents::ErrorView> errorView;
};

namespace trimelan::documents::module {

inline trimelan_result* resultOf(std::optional<DocumentError> error) {
    auto* result = new trimelan_result;
    if (error) {
        result->error = std::move(error);
        result->errorView = std::make_unique<ErrorView>(*result->error);
    }
    return result;
}

// Nothing may be thrown through the C entry points; what could be is a lack of memory.
template <typename Work>
trimelan_result* guarded(const char* path, Work work) {
    try {
        return work();
    } catch (...) {
        return resultOf(DocumentError{path, {}, {}, "недостаточно памяти"});
    }
}

inline const trimelan_error* errorOf(const trimelan_result* result) {
    return result->errorView ? result->errorView->get() : nullptr;
}

inline const trimelan_sheet* sheetOf(const trimelan_result* result) {
    return result->sheetView ? result->sheetView->get() : nullptr;
}

inline void release(trimelan_result* result) {
    delete result;
}

}  // namespace trimelan::documents::module
