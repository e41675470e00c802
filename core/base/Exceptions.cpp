/*
 * Builds the message texts of the exception types and the text for the error box. Constructors
 * with arguments fill a pattern or append a number, and the base class stores the result as UTF-16
 * and UTF-8, so what() can return a pointer without converting.
 */
#include "Exceptions.h"

#include "Utf.h"

#include <string>

namespace {

// A number as plain decimal text. Written here rather than taken from the string routines, which
// raise these exceptions themselves.
std::u16string DecimalText(long long value)
{
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

std::u16string Format1(std::u16string_view pattern, std::u16string_view arg)
{
    std::u16string out(pattern);
    const auto at = out.find(u"%s");
    if (at != std::u16string::npos)
        out.replace(at, 2, arg);
    return out;
}

std::u16string Format2(std::u16string_view pattern, std::u16string_view a, std::u16string_view b)
{
    std::u16string out(pattern);
    const auto first = out.find(u"%s");
    if (first == std::u16string::npos)
        return out;
    out.replace(first, 2, a);
    // The search resumes behind the inserted text, so a path that itself contains "%s" does not
    // swallow the second argument.
    const auto second = out.find(u"%s", first + a.size());
    if (second != std::u16string::npos)
        out.replace(second, 2, b);
    return out;
}

} // namespace

// The UTF-8 copy is made from the member, as the parameter has been moved from; this needs
// m_sMessage declared before m_sUtf8.
Exception::Exception(std::u16string message)
    : m_sMessage(std::move(message))
    , m_sUtf8(ToUtf8(m_sMessage))
{
}

EConvertError::EConvertError(std::u16string_view text)
    : Exception(Format1(u"'%s' は整数ではありません", text))
{
}

EGridIndexError::EGridIndexError()
    : Exception(u"グリッドインデックス が範囲を超えています")
{
}

EListError::EListError(long long index)
    : Exception(u"リストのインデックスが範囲を超えています (" + DecimalText(index) + u")")
{
}

EFOpenError::EFOpenError(std::u16string_view path, std::u16string_view systemText)
    : Exception(Format2(u"ファイル %s は開けません。 %s ", path, systemText))
{
}

EFCreateError::EFCreateError(std::u16string_view path, std::u16string_view systemText)
    : Exception(Format2(u"ファイル \"%s\" を作成できません。%s", path, systemText))
{
}

EClipboardError::EClipboardError(std::u16string_view systemText)
    : Exception(Format1(u"クリップボード %s を開けません", systemText))
{
}

std::u16string ErrorBoxText(std::u16string_view message)
{
    std::u16string text(message);
    // The comparison is by code: a closing "。" or a letter gets a stop, while ".", "!", ")" or a
    // space does not.
    if (!text.empty() && text.back() > u'.')
        text += u'.';
    return text;
}
