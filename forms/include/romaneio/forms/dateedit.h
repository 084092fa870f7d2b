#pragma once
// DateEdit: the date field of the filter panels ("dd/mm/yyyy", date only,
// with a calendar to pick from). One stop of the tab order, like any other
// field. Entering it by the mouse, Tab or Enter starts a fresh entry: the
// first digit typed replaces the whole date, and the date can be typed as
// the digits alone ("01122026") or with slashes and without leading zeros
// ("1/12/2026"). A date that cannot be (31/02) is not taken: Tab says so and
// keeps the focus in the field. A date typed only in part is not taken
// either: leaving the field brings back the date it had. F4 and Alt+Down
// open the calendar.

#include <QDateEdit>

#include <utility>

namespace romaneio::forms {

class DateEdit : public QDateEdit
{
    Q_OBJECT
public:
    explicit DateEdit(QWidget *parent = nullptr);

    // The date a typed text stands for; invalid when it is none (or only
    // the start of one).
    static QDate parseTyped(const QString &text);

protected:
    bool focusNextPrevChild(bool next) override;
    void focusInEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    QValidator::State validate(QString &input, int &pos) const override;
    void fixup(QString &input) const override;
    QDateTime dateTimeFromText(const QString &text) const override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void openCalendar();
    bool m_freshEntry = false;
    // The selection the user made with the keys (start, length): the date
    // edit's own cursor handling drops it before the next key arrives.
    std::pair<int, int> m_keyedSelection{-1, 0};
};

} // namespace romaneio::forms
