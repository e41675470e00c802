// The main menu and the sheet's context menu. No item has a shortcut
// of its own (the settings bind them at start) and no menu has a separator.

#include "SheetView.h"
#include "TfrmMain.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>

namespace {

// A menu-bar entry with its sub-menu; the entry (the sub-menu's action) carries the name.
QMenu* AddMenuBarEntry(QMenuBar* bar, const char* name, const QString& caption, QAction*& entry)
{
    auto* menu = bar->addMenu(caption);
    entry = menu->menuAction();
    entry->setObjectName(QString::fromLatin1(name));
    return menu;
}

} // namespace

void TfrmMain::BuildMenus()
{
    const auto addItem
        = [this](QMenu* menu, const char* name, const QString& caption, void (TfrmMain::*handler)()) {
              QAction* item = menu->addAction(caption);
              item->setObjectName(QString::fromLatin1(name));
              connect(item, &QAction::triggered, this, Guarded(handler));
              return item;
          };

    mnuMain = new QMenuBar(this);
    mnuMain->setObjectName(QStringLiteral("mnuMain"));
    // Menus keep the desktop's menu font; the window's small font is for its controls.
    mnuMain->setFont(QApplication::font("QMenuBar"));
    setMenuBar(mnuMain);

    QMenu* fileMenu = AddMenuBarEntry(mnuMain, "mnuFile", QStringLiteral("ファイル(&F)"), mnuFile);
    mnuExit = addItem(fileMenu, "mnuExit", QStringLiteral("終了(&X)"), &TfrmMain::mnuExitClick);

    QMenu* editMenu = AddMenuBarEntry(mnuMain, "mnuEdit", QStringLiteral("編集(&E)"), mnuEdit);
    mnuAllClear
        = addItem(editMenu, "mnuAllClear", QStringLiteral("すべてクリア(&A)"), &TfrmMain::mnuAllClearClick);
    mnuOld = addItem(
        editMenu, "mnuOld", QStringLiteral("カーソルより上を過去ログ送り(&Q)"), &TfrmMain::mnuOldClick);
    mnuClipCsv = addItem(
        editMenu, "mnuClipCsv", QStringLiteral("クリップボードにCSVコピー(&C)"), &TfrmMain::mnuClipCsvClick);
    mnuClipTsv = addItem(
        editMenu, "mnuClipTsv", QStringLiteral("クリップボードにTSVコピー(&T)"), &TfrmMain::mnuClipTsvClick);
    mnuCslNext = addItem(
        editMenu, "mnuCslNext", QStringLiteral("次の入力欄にカーソル移動(&N)"), &TfrmMain::mnuCslNextClick);
    mnuCslBefore = addItem(editMenu, "mnuCslBefore", QStringLiteral("前の入力欄にカーソル移動(&B)"),
        &TfrmMain::mnuCslBeforeClick);
    mnuCslUp = addItem(editMenu, "mnuCslUp", QStringLiteral("カーソル移動上(&U)"), &TfrmMain::mnuCslUpClick);
    mnuCslDown
        = addItem(editMenu, "mnuCslDown", QStringLiteral("カーソル移動下(&D)"), &TfrmMain::mnuCslDownClick);

    mnuInput = new QMenu(this);
    mnuInput->setObjectName(QStringLiteral("mnuInput"));
    mnuInputClear = addItem(
        mnuInput, "mnuInputClear", QStringLiteral("すべてクリア(&C)..."), &TfrmMain::mnuInputClearClick);
    mnuInputOld = addItem(mnuInput, "mnuInputOld", QStringLiteral("カーソルより上を過去ログ送り(&Q)"),
        &TfrmMain::mnuInputOldClick);
    sgInput->SetContextMenu(mnuInput);
}
