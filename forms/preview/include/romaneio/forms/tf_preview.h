#pragma once
// TF_Preview: a report on screen, maximised and modal, with page navigation,
// the page box, the zoom box, a status line, printing and closing, all also
// reachable by keyboard. Created per use by its caller, shown through
// Execute(report), released by the caller when Execute returns.
//
// The report is generated into the viewer the first time the page box gets
// the focus in a showing, which happens as the window opens; pages after the
// first are made as they are asked for.

#include <QDialog>
#include <memory>
#include <vector>

class QComboBox;
class QFrame;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QMenu;
class QAction;
class QCheckBox;
class QLineEdit;
class QToolButton;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace romaneio::report {
class Report;
class Viewer;
}

namespace romaneio::forms {

class TNumEdit;

class TF_Preview : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Preview(QWidget *owner = nullptr);
    ~TF_Preview() override;

    // Attaches the report to the viewer and shows the window modally;
    // returns when the window closes.
    void Execute(report::Report &report);

    report::Viewer *ppViewer1 = nullptr;
    QFrame *Panel1 = nullptr;
    QLabel *L_Status = nullptr;
    QWidget *ToolBar1 = nullptr;
    QToolButton *B_Sair = nullptr;
    QToolButton *B_Imprime = nullptr;
    QFrame *ToolButton7 = nullptr;
    QWidget *Panel4 = nullptr;
    QGroupBox *Panel2 = nullptr;   // "Paginação"
    QGroupBox *Panel3 = nullptr;   // "Zoom"
    QToolButton *SpeedButton3 = nullptr;
    QToolButton *SpeedButton4 = nullptr;
    TNumEdit *NumEdit1 = nullptr;
    QToolButton *SpeedButton5 = nullptr;
    QToolButton *SpeedButton6 = nullptr;
    QComboBox *cbZoom = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *Imprime1 = nullptr;
    QAction *Irparapgina1 = nullptr;
    QAction *Zoom1 = nullptr;
    QAction *Sair1 = nullptr;
    // The outline: the report's groups as a tree beside the pages, shown by
    // B_Indice (remembered between showings). It fills in as pages are made:
    // while it is shown, the pages after the one read are made a few at a
    // time whenever the window is idle.
    QToolButton *B_Indice = nullptr;
    QTreeWidget *TV_Indice = nullptr;
    // Search: Ctrl+F opens the bar; Enter or F3 finds the next match through
    // the whole report (making pages as needed, a few at a time, so the
    // window stays responsive), Shift+Enter or Shift+F3 the previous; Esc
    // stops a search under way, then closes the bar. The count of matches
    // shows once every page has been looked at.
    QFrame *Panel5 = nullptr;
    QLabel *Label5 = nullptr;   // "Localizar:"
    QLineEdit *E_Busca = nullptr;
    QCheckBox *cbSemAcentos = nullptr;   // ignore accents and case
    QToolButton *B_BuscaAnterior = nullptr;
    QToolButton *B_BuscaProxima = nullptr;
    QLabel *L_Busca = nullptr;
    QAction *Localizar1 = nullptr;
    QAction *LocalizarProxima1 = nullptr;
    QAction *LocalizarAnterior1 = nullptr;

    // Handlers, named as the window's events.
    void FormShow();
    void NumEdit1Enter();
    void NumEdit1Exit();
    void NumEdit1KeyDown(QKeyEvent *key);
    void ppViewer1PageChange();
    void ppViewer1StatusChange();
    void SpeedButton3Click();
    void SpeedButton4Click();
    void SpeedButton5Click();
    void SpeedButton6Click();
    void cbZoomChange();
    void B_ImprimeClick();
    void B_SairClick();
    void Imprime1Click();
    void Irparapgina1Click();
    void Zoom1Click();
    void Sair1Click();
    void B_IndiceClick();
    void ppViewer1OutlineGrown();
    void TV_IndiceActivate(QTreeWidgetItem *item);
    void Localizar1Click();
    void Localizar(bool backward);
    // Whether a search is looking through pages.
    bool searching() const;

    bool executed() const { return m_executed; }

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void retranslateUi();
    void showOutline(bool shown);
    void searchStep();
    void countStep();
    void showSearchState();
    void stopSearch();

    bool m_executed = false;   // Executed
    bool m_selectOnActivation = false;
    QTimer *m_fill = nullptr;            // makes pages for the outline while idle
    size_t m_outlineShown = 0;           // entries already in TV_Indice
    std::vector<QTreeWidgetItem *> m_lastAtLevel;

    struct Search;
    std::unique_ptr<Search> m_search;
    QTimer *m_searchTimer = nullptr;
};

// The preview window while one is open through TF_Print_Form5::Preview or
// the packing-list form; null otherwise.
extern TF_Preview *F_Preview;

// Makes Report::print() on the "Screen" device open TF_Preview, and shows
// the progress of printing and of writing a PDF in a dialog with Cancel
// (while the program shows windows; a command-line run keeps it to stderr).
void installScreenPreview();

} // namespace romaneio::forms
