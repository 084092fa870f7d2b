#pragma once
// Inspection aid for tests of a host: records every top-level window that is
// shown and, when asked, closes the modal ones as soon as they appear, so that
// a test can drive a modal call from outside without a display or a user.
// Never active unless a host turns it on.

#include <QObject>
#include <QStringList>

namespace romaneio::library {

class WindowRecorder : public QObject
{
    Q_OBJECT
public:
    explicit WindowRecorder(QObject *parent = nullptr);
    ~WindowRecorder() override;

    void setAutoCloseModal(bool on) { m_autoClose = on; }
    bool autoCloseModal() const { return m_autoClose; }

    // Lines "modal|<class>|<text>" or "modeless|<class>|<text>" since the
    // last call; clears them.
    QStringList takeShown();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QStringList m_shown;
    bool m_autoClose = false;
};

} // namespace romaneio::library
