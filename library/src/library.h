#pragma once
// The library's lifecycle: the start-up block (singletons in their order and
// the short date format), DBSync, Ex_F_RomaneioProducaoLinha with its clock
// check, and LibExit. One instance per loaded library; everything runs on the
// thread of the QApplication.

#include <QPointer>
#include <QString>
#include <memory>
#include <vector>

class QApplication;
class QWidget;

namespace romaneio::data {
struct NativeHandle;
class OdbcConnection;
}

namespace romaneio::library {

class WindowRecorder;

class Library
{
public:
    enum class State { Loaded, Synced, Finished };

    static Library &instance();

    // The start-up block, run when the library is loaded. The singletons are
    // widgets, so without a QApplication they wait for ensureStarted().
    void onLoad();
    // Creates the QApplication when the host has none, then the singletons
    // if they do not exist yet. Throws AbiError after LibExit.
    void ensureStarted();
    bool started() const { return m_started; }
    State state() const { return m_state; }

    void dbSync(const data::NativeHandle &handle);
    void openPackingList(bool modal);
    void libExit();

    // The owner window of the library's top-level forms; never shown.
    QWidget *applicationWindow();

    // Modeless packing-list forms alive (kept until LibExit).
    int liveForms() const;
    // Serves the modeless forms until none of them is on screen any more.
    void runUntilFormsClosed();
    WindowRecorder &recorder();

    // Shows `form` the way AbreFormulario does: modeless at once (the library
    // keeps it), modal after the clock check (and then frees it). Takes the form.
    void abreFormulario(std::unique_ptr<QWidget> form, bool modal);

    // ODBC connections opened for the host (RomaneioConnectOdbc), kept by
    // their handle until the host closes them.
    void *keepHostConnection(std::unique_ptr<data::OdbcConnection> connection);
    // False when `handle` is none of them.
    bool dropHostConnection(void *handle);

private:
    Library() = default;
    ~Library();
    void createSingletons();
    void requireUsable() const;

    State m_state = State::Loaded;
    bool m_started = false;
    std::unique_ptr<QApplication> m_ownApp;
    std::unique_ptr<QWidget> m_appWindow;
    std::vector<QPointer<QWidget>> m_forms;
    std::unique_ptr<WindowRecorder> m_recorder;
    std::vector<std::unique_ptr<data::OdbcConnection>> m_hostConnections;
};

// Shows `form` modally and returns when it is hidden or destroyed.
void showModal(QWidget *form);

} // namespace romaneio::library
