#pragma once
// Qt's own texts in Japanese, to match the rest of the interface: the standard buttons of the
// message boxes (はい(&Y), いいえ(&N)) and the edit boxes' context menu (元に戻す(&U), 切り取り(&T), ...).

class QCoreApplication;

// Installs Qt's Japanese translation (qtbase_ja from Qt's translations folder) into app, whatever
// the locale; the translator belongs to app. The access keys stay those of the English texts.
// Without the translation file Qt keeps its English texts; false then.
bool InstallQtJapaneseTexts(QCoreApplication& app);
