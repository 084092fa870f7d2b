#pragma once
// A dialog laid out for the screen it is on: every visible button, label,
// edit and list lies inside the window and has at least the room its text
// needs. Run under QT_SCALE_FACTOR too. With ROMANEIO_SCREENSHOT_DIR set, the
// window is also saved there as <name>@<scale>.png for a person to look at.

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

namespace romaneio::test {

inline void expectFitsItsContents(QWidget *window, const QString &name)
{
    const auto controls = window->findChildren<QWidget *>();
    for (QWidget *c : controls) {
        if (!c->isVisibleTo(window) || c->window() != window)
            continue;
        if (!qobject_cast<QAbstractButton *>(c) && !qobject_cast<QLabel *>(c) && !qobject_cast<QLineEdit *>(c)
            && !qobject_cast<QComboBox *>(c))
            continue;
        const QRect onWindow(c->mapTo(window, QPoint(0, 0)), c->size());
        EXPECT_TRUE(window->rect().contains(onWindow))
            << name.toStdString() << ": " << c->objectName().toStdString() << " outside the window";
        EXPECT_GE(c->width(), c->minimumSizeHint().width())
            << name.toStdString() << ": " << c->objectName().toStdString() << " too narrow for its text";
    }
    const QByteArray dir = qgetenv("ROMANEIO_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        const qreal scale = window->devicePixelRatioF();
        window->grab().save(QDir(QString::fromLocal8Bit(dir)).filePath(QStringLiteral("%1@%2.png").arg(name).arg(scale)));
    }
}

} // namespace romaneio::test
