#pragma once
// The program's only window: owns every control and all state for the whole run, runs the
// start-up steps when created and the close steps when asked to close.
//
// The handlers are split over several files by concern:
//   TfrmMain.cpp            creation, close, Exit, the sheet's cursor, memo and clipboard commands
//   MainWindowMemoSave.cpp  the memo's owner on disk wired to the window: changes, due writes,
//                           the save at a signal, and its notices in the message bar
//   MainWindowLayout.cpp    the control tree (panels, splitters, grids, filter box)
//   MainWindowMenus.cpp     the main menu and the sheet's context menu
//   MainWindowPalette.cpp   word list, filter, kana index, candidate menu, word picking
//   MainWindowShortCuts.cpp shortcut binding and key dispatch
//   MainWindowSettings.cpp  window layout and highlight words from the settings file

#include "ErrorBox.h"
#include "FileReplacement.h"
#include "MemoOnDisk.h"
#include "MemoSheet.h"
#include "OpenFolder.h"
#include "RecordList.h"
#include "ShortCut.h"
#include "WordFilter.h"

#include <QMainWindow>
#include <QPoint>
#include <QSize>

#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPainter;
class QPushButton;
class QRect;
class QTimer;
class QWidget;
class TCandidateModel;
class TMessageBar;
class TCandidatePopup;
class TFilterComposition;
class TSettingsFile;
class TSheetModel;
class TSheetView;
class TPaletteModel;
class TPaletteView;
class TMenuActionItem;
class TPaneSplitter;

class TfrmMain final : public QMainWindow, private TMemoListener {
    Q_OBJECT

public:
    // executablePath: the running program's full path; its directory is the program directory
    // and its name with ".ini" the settings file. The creation handler runs here.
    explicit TfrmMain(const std::string& executablePath, QWidget* parent = nullptr);
    ~TfrmMain() override;

    // The program directory, with a trailing "/", of the program at executablePath: the folder
    // of its files. The one place that decides it; the entry routine locks that folder.
    static std::string ProgramDirectory(const std::string& executablePath);

    // For an end that nobody watches (a termination signal): writes the layout and, when the memo
    // changed since its last write or now.csv on disk holds other lines than the sheet, the memo,
    // without any box. A memo that cannot be written where it belongs goes to a new side file
    // beside now.csv. Never throws.
    void SaveWithoutBox() noexcept;

    // Read access for tests and the key dispatch.
    const TMemoSheet& Sheet() const { return m_sheet; }
    bool IsChanged() const { return m_bIsChange; }
    // The main menu as the shortcut binding sees it (root item).
    TMenuActionItem* MainMenuRoot() const { return m_pMenuRoot.get(); }

    // Runs the main-menu command bound to shortCut, first in menu order; false when none is.
    bool DispatchShortCut(TShortCut shortCut);

protected:
    void closeEvent(QCloseEvent* event) override;
    // Applies the place and outer size the settings asked for once the window frame is known.
    bool event(QEvent* event) override;
    // Sees the window first exposed: the window manager has framed and placed it by then.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Control tree, menus (MainWindowLayout.cpp, MainWindowMenus.cpp).
    void BuildControls();
    void BuildMenus();

    // Creation and close (TfrmMain.cpp).
    void FormCreate();
    bool FormCloseQuery();

    // Menu command handlers.
    void mnuExitClick();
    void mnuAllClearClick();
    void mnuOldClick();
    void mnuClipCsvClick();
    void mnuClipTsvClick();
    void mnuCslNextClick();
    void mnuCslBeforeClick();
    void mnuCslUpClick();
    void mnuCslDownClick();
    void mnuInputClearClick();
    void mnuInputOldClick();

    // Private operations.
    void PlaceWord(const std::u16string& word);
    void CopySheetToClipboard(char16_t separator);

    // Settings (MainWindowSettings.cpp). The start reads the settings file once, for the layout,
    // the highlight words and the shortcuts.
    void LoadFormSettings(const TSettingsFile& ini, const std::u16string& sectionName);
    void SaveFormSettings(const std::u16string& sectionName);

    // Palette, kana index and picking (MainWindowPalette.cpp).
    void LoadWordList(const std::string& fileName, TRecordList& list);
    void BuildKanaIndex();
    void AddKanaButton(char16_t kana, bool enabled, int index);
    void FilterWords(const std::u16string& filter, bool headMatch);
    void edtFilterChange();
    void FilterBtnClick(QPushButton* sender);
    void ButtonMouseUp(QPushButton* sender, Qt::MouseButton button);
    int BuildCandidateMenu();
    void PopUpCandidateMenu();
    // The two paths to the menu: the candidates are built from the palette, and offered in the
    // menu when there are several (one was placed at once).
    void OfferCandidates();
    // Head match on a kana button's caption, ASCII-lower-cased.
    void FilterByKana(const QPushButton& button);
    // A double-click in the palette places the word that was under the pointer when its first
    // press went down (the current cell's, below the last row), even if that press refilled the
    // palette.
    void sgDataDblClick();
    // Enter on the palette: the current cell's word.
    void PlaceCurrentCell();
    // A mouse button went down in the palette at pos: notes the word under the pointer for a
    // double-click, then commits the filter box's composition (which may refill the palette).
    void sgDataMouseDown(QPoint pos, Qt::MouseButton button);
    // Commits an open composition of the filter box, which filters on the committed text. Runs
    // first wherever the palette is used from outside the box, so that a pick takes a word of
    // what the user sees.
    void CommitFilterComposition();
    // key: the key code (13 for Enter); set to 0 to consume it.
    void edtFilterKeyDown(int& key);
    // row: the chosen row of the candidate menu's model.
    void FilterMenuProc(int row);

    // Shortcuts (MainWindowShortCuts.cpp).
    void LoadShortCuts(const TSettingsFile& ini);

    // The memo's life on disk is TMemoOnDisk's (MainWindowMemoSave.cpp): the window forwards
    // each change of the memo (a placed word, clear, past log) through MemoChanged, which also
    // sets m_bIsChange, runs the writes when they are due, and shows what the memo's owner tells.
    void MemoChanged();
    void RunDueMemoSave();
    // Sets the timer for the memo's next due write, or stops it when none is due.
    void ArmMemoTimer();
    // The memo's schedule runs on a steady clock, in milliseconds.
    static std::int64_t MemoClockMs();
    void MemoNotice(const TMemoNotice& notice) override;
    void MemoNoticeResolved(TMemoNoticeKind kind) override;

    // Palette wiring and key dispatch (MainWindowPalette.cpp, MainWindowShortCuts.cpp). Both are
    // called once, after BuildControls and BuildMenus and before FormCreate reads the word list;
    // neither can fail.
    // ConnectPalette: gives sgData its model (one empty row, current cell 0,0) and wires the
    // filter box (text changed, Enter), the palette's double-click, and makes the candidate menu.
    // Needs edtFilter and sgData to exist.
    void ConnectPalette();
    // InstallKeyDispatch: adapts the main menu (mnuMain and its actions) for the shortcut
    // binding and puts the application-wide key dispatch in place, so that keys reach
    // DispatchShortCut even when start-up stops before LoadShortCuts (nothing is bound then).
    void InstallKeyDispatch();

    // Cell-paint handler of sgInput: runs after the grid has painted cell (ACol, ARow), fixed
    // cells included, into Rect, with the painter's font and pen as the grid chose them.
    void sgInputDrawCell(QPainter& canvas, int ACol, int ARow, const QRect& Rect);

    // The width of pnlLeft and the height of pnlSelect, as the splitters give them. Set before
    // the window is on screen, they are kept for its first layout and applied unchanged.
    int PaneWidthLeft() const;
    int PaneHeightSelect() const;
    void SetPaneWidthLeft(int width);
    void SetPaneHeightSelect(int height);

    // The window's outer size (frame, caption and menu bar included). The frame is only known
    // once the window is on screen: until then the client area takes the whole size, and it is
    // corrected when the frame becomes known.
    void SetOuterHeight(int height);
    void SetOuterWidth(int width);
    // Puts the frame at the place asked for, if any, and gives it the outer size asked for, as
    // far as the frame is known now.
    void ApplyOuterPlace();
    // Makes the window open where it can be seen and no larger than the screen it opens on
    // (ScreenPlacement.h); the place and size that result are the ones written back at close.
    void FitOnScreen();

    TFilePath SettingsPath() const;

    // A handler as a slot: it runs guarded, so that a failure goes to the error box and no
    // exception crosses a Qt frame. The slot takes the handler's parameters (a signal may pass
    // more); with a sender, that comes first and the slot takes the rest. A result is dropped.
    template <typename Result, typename... Params> auto Guarded(Result (TfrmMain::*handler)(Params...))
    {
        return [this, handler](Params... args) { RunGuarded(this, [&] { (this->*handler)(args...); }); };
    }
    template <typename Sender, typename... Params>
    auto Guarded(void (TfrmMain::*handler)(Sender*, Params...), std::type_identity_t<Sender>* sender)
    {
        return [this, handler, sender](
                   Params... args) { RunGuarded(this, [&] { (this->*handler)(sender, args...); }); };
    }

    // Components.
    QWidget* pnlLeft = nullptr;
    QWidget* pnlSelect = nullptr;
    QWidget* pnlData = nullptr;
    TPaletteView* sgData = nullptr;
    TPaneSplitter* Splitter1 = nullptr;
    TSheetView* sgInput = nullptr;
    TPaneSplitter* Splitter2 = nullptr;
    QLineEdit* edtFilter = nullptr;
    QLabel* Label1 = nullptr;
    QMenu* mnuInput = nullptr;
    QAction* mnuInputClear = nullptr;
    QAction* mnuInputOld = nullptr;
    TCandidatePopup* mnuFilter = nullptr;
    QMenuBar* mnuMain = nullptr;
    QAction* mnuFile = nullptr;
    QAction* mnuExit = nullptr;
    QAction* mnuEdit = nullptr;
    QAction* mnuAllClear = nullptr;
    QAction* mnuOld = nullptr;
    QAction* mnuClipCsv = nullptr;
    QAction* mnuClipTsv = nullptr;
    QAction* mnuCslNext = nullptr;
    QAction* mnuCslBefore = nullptr;
    QAction* mnuCslUp = nullptr;
    QAction* mnuCslDown = nullptr;
    std::vector<QPushButton*> m_kanaButtons;

    // Background notices, above the sheet.
    TMessageBar* m_pMessageBar = nullptr;

    // State.
    TRecordList m_recDeco;
    bool m_bIsChange = false;
    std::string m_sAppDir;
    // The program folder, open from the start: its files follow it when it is renamed or moved.
    TOpenFolder m_folder;
    TMemoFileLayer m_memoFiles;
    TMemoOnDisk m_memo;
    QTimer* m_pMemoTimer = nullptr;
    std::string m_sExePath;
    std::vector<std::u16string> m_slistRare;
    // The filter box also reads romaji as kana ([Filter] Romaji=1), read once at start.
    bool m_bRomajiFilter = false;
    TMemoSheet m_sheet;
    TPalette m_palette;
    TSheetModel* m_pSheetModel = nullptr;
    TPaletteModel* m_pPaletteModel = nullptr;
    TCandidateModel* m_pCandidateModel = nullptr;
    TFilterComposition* m_pFilterComposition = nullptr;
    // The word under the pointer when a left button last went down in the palette; the next
    // double-click places it.
    std::optional<std::u16string> m_pressedWord;
    std::unique_ptr<TMenuActionItem> m_pMenuRoot;
    // The outer size and the frame's top-left asked for (none: the window manager places the
    // window), applied until the window manager has framed the window (ApplyOuterPlace).
    QSize m_outerSizeWanted;
    std::optional<QPoint> m_framePosWanted;
    bool m_bPlacePending = false;
};
