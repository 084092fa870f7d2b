#pragma once
// Esc while a drop-down list, calendar or menu is open closes only that
// popup: no shortcut of the window behind it (a form's "&Sair", a lookup's
// "Cancela", the preview's "Sair") takes the key. Each window installs the
// rule for its own life: a filter on the application that outlived the
// plug-in (a host that is a Qt program keeps its application) would run code
// that is gone.

class QWidget;

namespace romaneio::forms {

// Installs the rule for as long as `window` lives. Needs a QApplication.
void keepEscForOpenLists(QWidget *window);

} // namespace romaneio::forms
