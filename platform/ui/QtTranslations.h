// Qt's own texts in Chinese: the standard buttons of message boxes and dialogs (确定, 取消, 是, 否),
// the context menus of edit fields, the file dialogs.
#pragma once

class QCoreApplication;

namespace platform::ui {

// Installs Qt's zh_CN translations (from Qt's translations folder) into the application; false when
// they are not installed, in which case Qt keeps its English texts.
bool InstallQtTranslations(QCoreApplication& application);

}  // namespace platform::ui
