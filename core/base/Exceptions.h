#pragma once
// The one family of failures the core raises. Each carries the system's own message text
// (UTF-16); the window shows it in the error box.

#include <exception>
#include <string>
#include <string_view>

class Exception : public std::exception {
public:
    explicit Exception(std::u16string message);
    const std::u16string& Message() const noexcept { return m_sMessage; }
    // The message as UTF-8, for logs and test output.
    const char* what() const noexcept override { return m_sUtf8.c_str(); }

private:
    std::u16string m_sMessage;
    std::string m_sUtf8;
};

// "'%s' は整数ではありません": number text that does not convert.
class EConvertError final : public Exception {
public:
    explicit EConvertError(std::u16string_view text);
};

// "グリッドインデックス が範囲を超えています": a sheet cursor move outside the sheet.
class EGridIndexError final : public Exception {
public:
    EGridIndexError();
};

// "リストのインデックスが範囲を超えています (%d)": a word list index out of range.
class EListError final : public Exception {
public:
    explicit EListError(long long index);
};

// "ファイル %s は開けません。 %s ": a file that exists but cannot be opened for reading.
class EFOpenError final : public Exception {
public:
    EFOpenError(std::u16string_view path, std::u16string_view systemText);
};

// "ファイル "%s" を作成できません。%s": a file that cannot be created or written.
class EFCreateError final : public Exception {
public:
    EFCreateError(std::u16string_view path, std::u16string_view systemText);
};

// "クリップボード %s を開けません": the clipboard cannot be set.
class EClipboardError final : public Exception {
public:
    explicit EClipboardError(std::u16string_view systemText);
};

// The text the error box shows: the message, with a full stop added when its last
// character's code is above that of ".".
std::u16string ErrorBoxText(std::u16string_view message);
