// The print preview lives in a module of the window's own, libtrimelan-preview.so, so that the
// window maps Qt PrintSupport only when the clerk first asks to print. The window and the module
// are built from the same sources; the entry's name carries the version of its signature, so a
// module of another build is refused by name rather than called wrongly.
#pragma once

#include "documents/print_layout.h"

#include <string_view>

class QDialog;
class QWidget;

namespace trimelan {

inline constexpr std::string_view PreviewModuleName = "libtrimelan-preview.so";
inline constexpr const char* PreviewEntryName = "trimelan_print_preview_1";

// Qt's print preview of the job over parent, not yet shown, with the printer it paints; the
// caller owns it.
using PreviewEntry = QDialog* (*)(QWidget* parent, const documents::PrintJob& job);

}  // namespace trimelan
