#include "library.h"

#include "abi_error.h"
#include "clock_check.h"
#include "datamodule_library.h"
#include "window_recorder.h"

#include <romaneio/plugin.h>

#include <romaneio/data/connection_module.h>
#include <romaneio/data/database.h>
#include <romaneio/data/odbc.h>
#include <romaneio/data/u_velor.h>
#include <romaneio/forms/guard.h>
#include <romaneio/forms/language_dispatcher.h>
#include <romaneio/forms/tf_preview.h>
#include <romaneio/lookup/tf_pesquisaglobal.h>
#include <romaneio/lookup/tf_pesquisaglobal2.h>
#include <romaneio/lookup/tf_pesquisaglobal5.h>
#include <romaneio/lookup/tf_pesquisaglobal5report.h>
#include <romaneio/errors/tf_erro.h>
#include <romaneio/form/tf_romaneioproducaolinha.h>

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QMessageBox>
#include <QRegularExpression>
#include <QThread>

namespace romaneio::library {

namespace {

// A QApplication made by the library for a host without one: its arguments
// must outlive it.
int g_argc = 1;
char g_arg0[] = "romaneio";
char *g_argv[] = {g_arg0, nullptr};

// What a host that exits without LibExit leaves behind (the application
// object, the hidden window with the forms, the recorder). The library's
// statics are destroyed at exit after Qt's own global state is gone, so
// these can no longer be destroyed then: the operating system takes them
// with the process (or, if a host without Qt unloads the library, they stay
// where nothing of the host ever reaches them). Plain static storage that no destructor touches keeps
// them reachable meanwhile, for the leak checkers as for anyone.
void *g_leftAtExit[3];

// Parameter text to list: lines end with CR LF, and a value that carries a
// line break of its own becomes two lines, as a text list splits it.
QStringList parameterLines(const QString &text)
{
    if (text.isEmpty())
        return {};
    QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    return lines;
}

// Hides-or-destroys watcher for a modal form that is not a QDialog.
class ModalLoop : public QObject
{
public:
    explicit ModalLoop(QWidget *w) : m_widget(w) { w->installEventFilter(this); }
    void exec()
    {
        if (m_widget && m_widget->isVisible())
            m_loop.exec(QEventLoop::DialogExec);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_widget && (event->type() == QEvent::Hide || event->type() == QEvent::Destroy))
            m_loop.quit();
        return false;
    }

private:
    QPointer<QWidget> m_widget;
    QEventLoop m_loop;
};

// Quits its loop once none of the watched forms is visible. The forms are
// owned by the library's hidden window, so Qt does not count them as primary
// windows and would never end the loop by itself.
class FormsLoop : public QObject
{
public:
    explicit FormsLoop(const std::vector<QPointer<QWidget>> &forms) : m_forms(forms)
    {
        for (const auto &f : m_forms)
            if (f)
                f->installEventFilter(this);
    }
    void exec()
    {
        if (anyVisible())
            m_loop.exec();
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if ((event->type() == QEvent::Hide || event->type() == QEvent::Destroy) && !anyVisible())
            m_loop.quit();
        return false;
    }

private:
    bool anyVisible() const
    {
        for (const auto &f : m_forms)
            if (f && f->isVisible())
                return true;
        return false;
    }
    std::vector<QPointer<QWidget>> m_forms;
    QEventLoop m_loop;
};

} // namespace

void showModal(QWidget *form)
{
    if (auto *dialog = qobject_cast<QDialog *>(form)) {
        dialog->exec();
        return;
    }
    form->setWindowModality(Qt::ApplicationModal);
    ModalLoop loop(form);
    form->show();
    loop.exec();
}

Library &Library::instance()
{
    static Library library;
    return library;
}

Library::~Library()
{
    // After LibExit nothing is left; a Qt host that unloads the library
    // without it still has Qt alive, and the objects go the normal way.
    if (m_state == State::Finished || (!m_ownApp && QCoreApplication::instance()))
        return;
    g_leftAtExit[0] = m_recorder.release();
    g_leftAtExit[1] = m_appWindow.release();
    g_leftAtExit[2] = m_ownApp.release();
}

void Library::onLoad()
{
    // A Qt host that loads the library after creating its application gets the
    // singletons now; any other host when it first calls in.
    if (qobject_cast<QApplication *>(QCoreApplication::instance())
        && QThread::currentThread() == QCoreApplication::instance()->thread())
        ensureStarted();
}

void Library::requireUsable() const
{
    if (m_state == State::Finished)
        throw AbiError(ROMANEIO_BAD_STATE,
                       QStringLiteral("A biblioteca já foi finalizada (LibExit); carregue-a novamente."));
}

void Library::ensureStarted()
{
    requireUsable();
    QCoreApplication *app = QCoreApplication::instance();
    if (!app) {
        m_ownApp = std::make_unique<QApplication>(g_argc, g_argv);
        app = m_ownApp.get();
    } else if (!qobject_cast<QApplication *>(app)) {
        throw AbiError(ROMANEIO_BAD_STATE,
                       QStringLiteral("O programa hospedeiro criou um QCoreApplication; a biblioteca precisa de um "
                                      "QApplication para as suas janelas."));
    }
    if (QThread::currentThread() != app->thread())
        throw AbiError(ROMANEIO_BAD_STATE,
                       QStringLiteral("A biblioteca foi chamada fora da thread da interface do usuário."));
    if (!m_started)
        createSingletons();
}

void Library::createSingletons()
{
    m_started = true;
    // A report printed to "Screen" without a viewer of its own opens the
    // library's preview window.
    forms::installScreenPreview();
    // The lookup dialogs, in their fixed order.
    lookup::F_PesquisaGlobal = new lookup::TF_PesquisaGlobal();
    lookup::F_PesquisaGlobal2 = new lookup::TF_PesquisaGlobal2();
    lookup::F_PesquisaGlobal5 = new lookup::TF_PesquisaGlobal5();
    lookup::F_PesquisaGlobal5Report = new lookup::TF_PesquisaGlobal5Report();
    errors::F_Erro = new errors::TF_Erro();
    DataModule_Library = new TDataModule_Library();
    // Last, the short date format: "dd/MM/yyyy" is the one format of every
    // conversion between a date and text in the layers below, fixed there, so
    // nothing is left to set here.
}

QWidget *Library::applicationWindow()
{
    if (!m_appWindow) {
        m_appWindow = std::make_unique<QWidget>();
        m_appWindow->setObjectName(QStringLiteral("RomaneioApplicationWindow"));
        m_appWindow->setAttribute(Qt::WA_DontShowOnScreen);
    }
    return m_appWindow.get();
}

WindowRecorder &Library::recorder()
{
    if (!m_recorder)
        m_recorder = std::make_unique<WindowRecorder>();
    return *m_recorder;
}

int Library::liveForms() const
{
    int n = 0;
    for (const auto &f : m_forms)
        n += f ? 1 : 0;
    return n;
}

void Library::runUntilFormsClosed()
{
    ensureStarted();
    FormsLoop loop(m_forms);
    loop.exec();
}

void Library::dbSync(const data::NativeHandle &handle)
{
    ensureStarted();
    applicationWindow();
    forms::setExceptionHandler([](const std::exception &e) {
        if (errors::F_Erro)
            errors::F_Erro->Translate(nullptr, e);
    });
    data::Database &db = DataModule_Library->Database1();
    db.closeDataSets();
    db.close();
    db.adopt(handle);
    const QString text = data::LeParametrosSessao();
    db.release();
    db.setParams(parameterLines(text));
    db.adopt(handle);

    bool ok = false;
    int language = db.paramValue(QStringLiteral("LANGUAGE")).toInt(&ok);
    if (!ok)
        language = 1;
    DataModule_Library->siLangDispatcher_Main().setActiveLanguage(language);
    m_state = State::Synced;
}

void Library::openPackingList(bool modal)
{
    ensureStarted();
    std::unique_ptr<QWidget> form(new packinglist::TF_RomaneioProducaoLinha(applicationWindow()));
    abreFormulario(std::move(form), modal);
}

void Library::abreFormulario(std::unique_ptr<QWidget> form, bool modal)
{
    // Read in both modes: a failing server clock fails the call either way.
    const QDateTime server = data::GetDataHoraServidor();
    const QDateTime local = QDateTime::currentDateTime();
    if (!modal) {
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        form->show();
        m_forms.emplace_back(form.release());
        return;
    }
    if (clocksTooFarApart(server, local)) {
        QMessageBox box(QMessageBox::Warning, forms::messageCaption(forms::MessageCaption::Warning),
                        QCoreApplication::translate("romaneio::library::Library",
                                                    "Data/hora do servidor é muito diferente do computador local."),
                        QMessageBox::Ok, applicationWindow());
        box.exec();
        return;
    }
    showModal(form.get());
}

void Library::libExit()
{
    requireUsable();
    // Forms first: they hold queries on Database1 and lookups on the dialogs.
    for (auto &f : m_forms)
        delete f.data();
    m_forms.clear();

    // The singletons in their order, each reference cleared before its object
    // is freed, so that nothing reaches a half-destroyed one.
    if (auto *p = lookup::F_PesquisaGlobal) {
        lookup::F_PesquisaGlobal = nullptr;
        delete p;
    }
    if (auto *p = lookup::F_PesquisaGlobal2) {
        lookup::F_PesquisaGlobal2 = nullptr;
        delete p;
    }
    if (auto *p = lookup::F_PesquisaGlobal5) {
        lookup::F_PesquisaGlobal5 = nullptr;
        delete p;
    }
    if (auto *p = lookup::F_PesquisaGlobal5Report) {
        lookup::F_PesquisaGlobal5Report = nullptr;
        delete p;
    }
    // The handler calls F_Erro: it goes with it.
    forms::setExceptionHandler({});
    if (auto *p = errors::F_Erro) {
        errors::F_Erro = nullptr;
        delete p;
    }
    if (auto *p = DataModule_Library) {
        DataModule_Library = nullptr;
        delete p;
    }
    m_recorder.reset();
    m_appWindow.reset();
    m_ownApp.reset();
    m_started = false;
    m_state = State::Finished;
}

void *Library::keepHostConnection(std::unique_ptr<data::OdbcConnection> connection)
{
    void *handle = connection->handle();
    m_hostConnections.push_back(std::move(connection));
    return handle;
}

bool Library::dropHostConnection(void *handle)
{
    for (auto it = m_hostConnections.begin(); it != m_hostConnections.end(); ++it) {
        if ((*it)->handle() == handle) {
            m_hostConnections.erase(it);
            return true;
        }
    }
    return false;
}

} // namespace romaneio::library
