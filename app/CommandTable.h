#pragma once

#include "TBaseFrame.h"

#include <QList>
#include <QString>
#include <span>

class QWidget;

namespace tp
{

// The main menu's menus, in the order of the menu bar.
enum class Menu { None = -1, System, Daily, Members, Goods, Statistics, Tools, Sms, Help };

// The pages of the main window, as TForm1::Page counts them.
enum class Page { None = -1, Pos, DayToDay, Client, Goods, Statistical };

// One command of the main window: where it shows and what it opens. The menus, the page
// buttons, the main window's bar and the rights they carry are all built from the table of
// these (commands()); nothing else names a command's right id or its opener.
struct Command {
    // The caption of the menu command (a command without one: of its button).
    const char* caption = nullptr;
    // The right id the command's controls carry as their tag; 0: always enabled.
    int right = 0;

    // In the main menu: the menu and the place, tens the group between separators, units the
    // order within the group (21: the first command after the first separator).
    Menu menu = Menu::None;
    int menuPlace = 0;
    // The menu command's object name, where it has one.
    const char* menuName = nullptr;

    // On a page: the page, the button's object name, its caption where it differs from the menu
    // command's, and its place among the page's buttons (TBaseFrame::PageButton::position).
    Page page = Page::None;
    const char* button = nullptr;
    const char* buttonCaption = nullptr;
    int pagePlace = 0;
    // The menu command runs the page's button as a click would (the button's page is built
    // first; a disabled button does nothing) rather than the opener itself.
    bool menuClicksButton = false;

    // On the main window's bar: the button's object name and its place from the left; `shows`
    // the page the button brings to the front (the bar's page buttons have no opener).
    const char* barButton = nullptr;
    int barPlace = 0;
    Page shows = Page::None;

    // Enabled for the administrator (operator "000") alone, whatever the rights list holds.
    bool administratorOnly = false;

    // Opens the command's window over `parent` (the main window, or the page's window).
    void (*open)(QWidget* parent) = nullptr;

    // For the command map: the window the command opens (its class; a window made from a
    // description: the class and its object name) or what it does, and the logic behind it.
    const char* window = nullptr;
    const char* logic = nullptr;
};

// Every command of the main window.
std::span<const Command> commands();

// The caption of a menu of the menu bar.
QString menuTitle(Menu menu);

// The buttons of a page in the order of their places, with their right ids and openers, for
// the page's frame.
QList<TBaseFrame::PageButton> pageButtons(Page page);

// The command map: every command as a Markdown table (caption, where it appears, right id,
// window, logic file), as CONTRIBUTING.md carries it between its command-map markers.
QString commandMapMarkdown();

} // namespace tp
