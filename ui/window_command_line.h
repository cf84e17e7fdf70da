// What the program trimelan says before any window, the same whether it answers itself
// (launcher.cpp, without Qt) or the window's module does: its help and its version, UTF-8.
#pragma once

namespace trimelan {

// The program's own help, in Russian: Qt's parser would print its English headings.
inline constexpr const char* WindowHelp =
    "Использование: trimelan [ПАРАМЕТРЫ]\n"
    "Тримелан: календарные расчёты отдела кадров.\n"
    "\n"
    "Параметры:\n"
    "  -h, --help             показать эту справку\n"
    "  -v, --version          показать версию\n"
    "  --data-dir ПАПКА       папка настроек и файлов праздников (иначе ~/.config/trimelan\n"
    "                         и ~/.local/share/trimelan, см. man trimelan)\n"
    "\n"
    "Коды выхода:\n"
    "  0  программа завершена\n"
    "  1  нет графического дисплея, окно не загрузилось или справку не удалось вывести\n"
    "  2  ошибка в командной строке\n";

inline constexpr const char* WindowVersion = "trimelan " TRIMELAN_VERSION "\n";

// The module with the window and the function that runs it (argc and argv as main's).
inline constexpr const char* WindowModuleName = "libtrimelan-window.so";
inline constexpr const char* WindowEntry = "trimelan_window_main";

}  // namespace trimelan
