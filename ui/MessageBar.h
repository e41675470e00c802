#pragma once
// The message bar above the sheet: what the program found or did on its own (a file kept aside,
// a memo that cannot be saved and is tried again), told without stopping the user. Each message
// is a row of an icon, its text and a close button; a message stays until the user closes it or
// what it says holds no longer. Nothing in the bar takes the keyboard focus, so keys typed while
// a message shows go where they went before.

#include <QFrame>
#include <QStringList>

#include <map>

class TMessageBar final : public QFrame {
public:
    enum class TLevel { Information, Warning };

    explicit TMessageBar(QWidget* parent = nullptr);

    // Shows text under key, in place of the message shown under that key, if any.
    void ShowMessage(int key, const QString& text, TLevel level);
    // Removes the message shown under key, if any.
    void RemoveMessage(int key);
    // The texts shown, in the order of their keys.
    QStringList Messages() const;

private:
    std::map<int, QWidget*> m_rows;
};
