// The author's birthday: the one day of the year on which both calendar pages greet the clerk
// with a beep and a message whenever that day is chosen, in any year.
#pragma once

#include <QString>

class QWidget;

namespace trimelan {

class Prompter;

struct MonthAndDay {
    int month = 0;
    int day = 0;
};

inline constexpr MonthAndDay AuthorBirthday{10, 27};

bool isAuthorBirthday(int month, int day);

// Beeps, then shows the birthday message in an information box, when month and day are the
// author's birthday; otherwise does nothing.
void greetOnAuthorBirthday(Prompter& prompter, QWidget* parent, int month, int day);

QString birthdayMessage();

}  // namespace trimelan
