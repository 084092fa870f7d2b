#pragma once
// The preview window's controls, its state between handlers and the
// handlers themselves, named as the window's events. Internal to the
// preview: callers see only TF_Preview's operations.

#include "romaneio/forms/tf_preview.h"

#include "outline_model.h"
#include "preview_search.h"

#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QHBoxLayout;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QMenu;
class QTimer;
class QToolButton;
class QModelIndex;
class QTreeView;
class QWidget;

namespace romaneio::report {
class Viewer;
}

namespace romaneio::forms {

class TNumEdit;

struct TF_Preview::Private
{
    explicit Private(TF_Preview *window) : q(window) {}

    TF_Preview *q;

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
    QToolButton *B_Indice = nullptr;
    QTreeView *TV_Indice = nullptr;
    QFrame *Panel5 = nullptr;   // the search bar
    QLabel *Label5 = nullptr;   // "Localizar:"
    QLineEdit *E_Busca = nullptr;
    QCheckBox *cbSemAcentos = nullptr;   // ignore accents and case
    QToolButton *B_BuscaAnterior = nullptr;
    QToolButton *B_BuscaProxima = nullptr;
    QLabel *L_Busca = nullptr;
    QAction *Localizar1 = nullptr;
    QAction *LocalizarProxima1 = nullptr;
    QAction *LocalizarAnterior1 = nullptr;

    bool m_executed = false;   // Executed
    bool m_selectOnActivation = false;
    QTimer *m_fill = nullptr;            // makes pages for the outline while idle
    detail::OutlineModel *m_outline = nullptr;   // what TV_Indice shows
    std::unique_ptr<detail::PreviewSearch> m_search;

    // The window is built top to bottom, in the order of its tab chain; each
    // part connects its own controls.
    QWidget *buildToolBar();
    QGroupBox *buildPaging(QWidget *parent);
    QGroupBox *buildZoom(QWidget *parent);
    QHBoxLayout *buildPageView();
    QWidget *buildSearchBar();
    QWidget *buildStatusBar();
    void buildMenu();

    // Handlers.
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
    void showOutline(bool shown);
    void ppViewer1OutlineGrown();
    void TV_IndiceActivate(const QModelIndex &entry);
    void Localizar1Click();
    void Localizar(bool backward);
};

} // namespace romaneio::forms
