// The entry routine: the single-instance guard and the lock on the program folder first, then
// the framework, the main window and the event loop; both are released as soon as the loop has
// ended.

#include "ActivationChannel.h"
#include "CommandLine.h"
#include "DisplayPlatform.h"
#include "FolderLock.h"
#include "ProgramFolder.h"
#include "QtJapaneseTexts.h"
#include "SignalBridge.h"
#include "SingleInstanceGuard.h"
#include "SystemFiles.h"
#include "TfrmMain.h"
#include "WindowActivation.h"

#include <QApplication>
#include <QIcon>
#include <QSocketNotifier>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

namespace {

// The running executable's real path, as the system tells it. Taken before the framework exists,
// so the fallback is the name the program was started by.
std::string ProgramExecutablePath(const char* startedAs)
{
    if (std::string path = ExecutablePath(); !path.empty())
        return path;
    std::error_code error;
    return std::filesystem::absolute(startedAs ? startedAs : "", error).string();
}

// The folders of the prefix this program was built for.
const TInstallLayout kInstallLayout { PELMORA_INSTALL_BINDIR, PELMORA_INSTALL_DATADIR "/pelmora/DECO.csv" };

// How long a refused start waits for room in the running copy's queue of requests, and how long
// the running copy waits for a request to arrive once its connection has come.
constexpr std::chrono::milliseconds kActivationSendTimeout { 500 };
constexpr std::chrono::milliseconds kActivationReadTimeout { 200 };

int PrintAndEnd(const std::string& text)
{
    std::fputs(text.c_str(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char* argv[])
{
    // Before anything else: these need no display, no guard and no file.
    switch (ReadCommandLine(argc, argv)) {
    case TCommandLineRequest::PrintVersion:
        return PrintAndEnd(VersionText());
    case TCommandLineRequest::PrintHelp:
        return PrintAndEnd(HelpText());
    case TCommandLineRequest::RunProgram:
        break;
    }

    // A start refused by the guard asks the running copy to bring its window forward, handing it
    // the launcher's token, and ends here: no framework, no window, no file, status 0 whether or
    // not the running copy took the request.
    TSingleInstanceGuard guard("Pelmora.exe", GuardBaseDirectory(std::getenv("XDG_RUNTIME_DIR")));
    if (guard.State() == TSingleInstanceGuard::TState::AlreadyRunning) {
        SendActivationRequest(guard.Directory(),
            ActivationRequestFromEnvironment(
                std::getenv("DESKTOP_STARTUP_ID"), std::getenv("XDG_ACTIVATION_TOKEN")),
            kActivationSendTimeout);
        return 0;
    }

    // The program directory: beside the executable, or the user's data folder for an installed
    // copy.
    const std::string programPath = ProgramPath(
        ProgramExecutablePath(argc > 0 ? argv[0] : nullptr), kInstallLayout, UserDataHomeFromEnvironment());
    // The per-user guard lets another user's copy through; one process per folder of files is
    // what keeps two windows off one memo. Refused the same way, silently.
    TFolderLock folderLock(TfrmMain::ProgramDirectory(programPath));
    if (folderLock.State() == TFolderLock::TState::Busy)
        return 0;

    // From here on refused starts' requests wait in the channel; they are read once the loop runs.
    TActivationListener activationListener(guard.Directory());

    // The framework sees the program name only: the command line is the program's alone.
    int frameworkArgc = argc > 0 ? 1 : 0;
    char* frameworkArgv[] = { argc > 0 ? argv[0] : nullptr, nullptr };
    ChooseDisplayPlatform();
    QApplication app(frameworkArgc, frameworkArgv);
    InstallQtJapaneseTexts(app);
    // The desktop entry and the icon carry this id: the task bar finds both through it.
    QGuiApplication::setDesktopFileName(QStringLiteral(PELMORA_APP_ID));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/" PELMORA_APP_ID ".svg")));

    // The constructor runs the creation handler; the window is shown only after it has finished.
    TfrmMain window(programPath);
    // A termination signal (logout without a session manager, a service stop, Ctrl+C) saves
    // what a close would, without any box, and ends normally. Set up once the window exists:
    // until then there is nothing to save and the default action may end the start.
    TSignalBridge signalBridge([&window] {
        window.SaveWithoutBox();
        QCoreApplication::exit(0);
    });
    std::unique_ptr<QSocketNotifier> activationNotifier;
    if (activationListener.Descriptor() >= 0) {
        activationNotifier
            = std::make_unique<QSocketNotifier>(activationListener.Descriptor(), QSocketNotifier::Read);
        // One request a notice; the notifier comes again while more wait.
        QObject::connect(
            activationNotifier.get(), &QSocketNotifier::activated, &window, [&window, &activationListener] {
                try {
                    if (const auto request = activationListener.TakeRequest(kActivationReadTimeout))
                        BringWindowForward(window, *request);
                } catch (const std::exception&) {
                    // Nothing of the guard is reported; the window simply stays where it is.
                }
            });
    }
    window.show();
    app.exec();

    // Released before the window is destroyed: the ending process writes no more files, so a new
    // instance may start at once. The channel goes first, while the guard still says it is ours.
    activationNotifier.reset();
    activationListener.Close();
    folderLock.Release();
    guard.Release();
    return 0;
}
