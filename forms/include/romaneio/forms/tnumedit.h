#pragma once
// TNumEdit: the single-line edit of every numeric field.
//
// It accepts only the characters of a number, keeps at most Decimals digits
// after the decimal separator, lets the minus key toggle the sign, shows the
// value formatted (optionally with thousands separators) while it does not
// have the focus, and refuses to lose the focus while its value lies outside
// a range [MinValue, MaxValue] (no range while both are 0).
//
// The value is never stored apart from the text: value() parses text() on
// every call. text() is the raw edit text (fixed-point, no thousands
// separators), not the formatted display. Decimal and thousands separators
// are those of QLocale(), read at each use.
//
// Leaving the control: use exited()/onExit, which fire only once the range
// check has passed (QLineEdit::editingFinished is not range-checked).

#include <QLineEdit>
#include <functional>

namespace romaneio::forms {

class TNumEdit : public QLineEdit
{
    Q_OBJECT
    Q_PROPERTY(double value READ value WRITE setValue)
    Q_PROPERTY(int decimals READ decimals WRITE setDecimals)
    Q_PROPERTY(double minValue READ minValue WRITE setMinValue)
    Q_PROPERTY(double maxValue READ maxValue WRITE setMaxValue)
    Q_PROPERTY(bool showSeparator READ showSeparator WRITE setShowSeparator)
public:
    explicit TNumEdit(QWidget *parent = nullptr);
    ~TNumEdit() override;

    // Parsed from text(): its digits and first decimal separator; negative
    // when the text begins with "-". A text equal to objectName() reads 0.
    double value() const;
    // Writes the fixed-point text with decimals() decimals; selects all when
    // the control has the focus.
    void setValue(double value);

    int decimals() const;          // 0..255, default 2
    void setDecimals(int decimals);  // rewrites the text from the current value

    double minValue() const;
    void setMinValue(double v);
    double maxValue() const;
    void setMaxValue(double v);

    bool showSeparator() const;    // thousands separators in the display; default true
    void setShowSeparator(bool on);

    // The text shown while the control does not have the focus.
    QString formattedText() const;

    // Called, as well as exited(), when the focus leaves with the value in
    // range. Runs guarded (see guard.h).
    std::function<void(TNumEdit &)> onExit;
    // How the focus left the last time: forward (Tab, Enter), back
    // (Shift+Tab), by a click; for rules that apply one way only.
    Qt::FocusReason exitReason() const { return m_exitReason; }
    // Called, as well as outOfRange(), at each refused attempt to leave. When
    // neither is set nor connected, a refusal beeps.
    std::function<void(TNumEdit &)> onOutOfRange;

signals:
    void entered();
    void exited();
    void outOfRange();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    Qt::FocusReason m_exitReason = Qt::OtherFocusReason;
    QString filterKey(QString key) const;
    QString toggleSign(QString key);
    QString decimalKey(QString key);
    QString limitDecimals(QString key);
    void deliver(const QString &key);
    bool checkRange();
    bool allSelected() const;
    bool fitsWidth(const QString &candidate) const;
    QString fixedText(double v) const;

    int m_decimals = 2;
    double m_minValue = 0;
    double m_maxValue = 0;
    bool m_showSeparator = true;
    bool m_selectOnPress = false;
    bool m_inside = false;   // entered and not yet left (window switches aside)
};

} // namespace romaneio::forms
