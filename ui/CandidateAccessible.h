#pragma once
// The candidate menu as assistive technology (a screen reader) sees it: a pop-up menu whose
// children are the rows on screen, each a menu item named by the text the row shows (the model's
// DisplayRole) and described by its place in the whole list. The item of the current row has the
// focus; pressing an item picks its row as a click would.
//
// Items are made only when asked for, one per row on screen, so the menu costs nothing per
// candidate at any number of candidates. They are dropped when the menu's rows change (a model
// reset), when the menu goes, and, beyond a few pages of them, when they leave the screen.

#include <QAccessible>

class TCandidatePopup;

// Makes every TCandidatePopup answer for itself with the interface above. Call it before the
// first popup is made; calls after the first do nothing.
void InstallCandidateAccessibility();

// Tells assistive technology about a row: QAccessible::Focus when it becomes current,
// QAccessible::Selection when it is picked. Does nothing while no assistive technology listens.
void NotifyCandidateRow(TCandidatePopup& popup, QAccessible::Event event, int row);
