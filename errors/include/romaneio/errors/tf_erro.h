#pragma once
// TF_Erro: where every exception of a library form ends once DBSync has
// installed Translate as the application's exception handler.
//
// The library words no database error itself: Translate passes the raw
// message to the server (velor.pkg_erro.mensagem_erro) and shows the answer
// in a borderless dialog, keeping the raw text as the technical message. A
// message carrying "CTB_ONLINE" (exact case) is a failure of the server's
// online accounting instead: the server records its inconsistencies, they are
// listed (only when there are rows) and the server state is reset on every
// path.
//
// Translate never throws and never re-enters itself: when the server cannot
// word the message, or when a second error arrives while the dialog is up,
// the raw message is shown once in a plain message box.

#include <QDialog>
#include <exception>

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QToolButton;

namespace romaneio::errors {

class TF_Erro : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Erro(QWidget *parent = nullptr);
    ~TF_Erro() override;

    // The raw message of the last exception the dialog showed.
    QString sMensagemTecnica;

    QLabel *Image1 = nullptr;          // background artwork, fills the dialog
    QLabel *Image2 = nullptr;          // the icon near the top
    QPlainTextEdit *Memo1 = nullptr;   // the translated message; the only focusable control
    QToolButton *SpeedButton1 = nullptr;  // "&OK"
    QMenu *PopupMenu1 = nullptr;
    QAction *Copiarinformaestcnicas1 = nullptr;  // "Copiar informações técnicas"
    QAction *Fechar1 = nullptr;                  // "Fechar", Enter

    // The application exception handler. Sender is ignored.
    void Translate(QObject *sender, const std::exception &e) noexcept;
    void SpeedButton1Click(QObject *sender);
    void Copiarinformaestcnicas1Click(QObject *sender);

    // The text of an exception as the handler sees it (the server's own text
    // for a database error).
    static QString messageOf(const std::exception &e);

    // The statements the handler sends, as it sends them: the wording of a
    // message (:1), and the blocks that record and reset the accounting
    // inconsistencies.
    static QString mensagemErroSql();
    static QString gravaInconsistenciaSql();
    static QString zeraInconsistenciaSql();

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslateUi();
    void generalBranch(const QString &message);
    void lostConnectionBranch(const QString &message);
    void accountingBranch();
    // The dialog itself, with the message as the user reads it.
    void showWorded(const QString &worded);
    void showPlain(const QString &message);

    bool m_busy = false;
};

// The library's single error dialog; null before start-up and after LibExit.
extern TF_Erro *F_Erro;

} // namespace romaneio::errors
