// Pictures of the program for its documentation: every page of the main window, the About box
// and the results dialog with a small batch table, as PNG files. Run by the hidden command-line
// option --screenshot-dir of the program.
#pragma once

#include <QString>

namespace trimelan {

class TForm1;
struct Environment;

// Saves page-1-calculations.png .. page-5-terms.png (its calculations filled in), about.png and
// results.png into dir (created when missing). False when a file could not be written.
bool saveScreenshots(Environment& env, TForm1& form, const QString& dir);

}  // namespace trimelan
