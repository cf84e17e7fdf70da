/*
 * Compares a month and day with one fixed date and, on a match, beeps and then shows a box through
 * the prompter it is given.
 */
#include "ui/birthday.h"

#include "ui/environment.h"

namespace trimelan {

bool isAuthorBirthday(int month, int day) {
    return month == AuthorBirthday.month && day == AuthorBirthday.day;
}

QString birthdayMessage() {
    return QStringLiteral("В этот день у Автора - День Рождения");
}

void greetOnAuthorBirthday(Prompter& prompter, QWidget* parent, int month, int day) {
    if (!isAuthorBirthday(month, day))
        return;
    prompter.beep();
    prompter.showInformation(parent, birthdayMessage());
}

}  // namespace trimelan
