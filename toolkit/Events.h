#pragma once
// Event handler types and the keyboard as the windows see it: Windows virtual-key codes and
// the state of the modifier keys.

#include <Qt>
#include <cstdint>
#include <functional>

class QObject;
class QKeyEvent;

using TShiftState = unsigned;
inline constexpr TShiftState ssShift = 1;
inline constexpr TShiftState ssAlt = 2;
inline constexpr TShiftState ssCtrl = 4;

// Virtual-key codes the windows test for.
inline constexpr std::uint16_t VK_BACK = 8;
inline constexpr std::uint16_t VK_TAB = 9;
inline constexpr std::uint16_t VK_RETURN = 13;
inline constexpr std::uint16_t VK_SHIFT = 16;
inline constexpr std::uint16_t VK_CONTROL = 17;
inline constexpr std::uint16_t VK_MENU = 18;
inline constexpr std::uint16_t VK_ESCAPE = 27;
inline constexpr std::uint16_t VK_SPACE = 32;
inline constexpr std::uint16_t VK_PRIOR = 33;
inline constexpr std::uint16_t VK_NEXT = 34;
inline constexpr std::uint16_t VK_END = 35;
inline constexpr std::uint16_t VK_HOME = 36;
inline constexpr std::uint16_t VK_LEFT = 37;
inline constexpr std::uint16_t VK_UP = 38;
inline constexpr std::uint16_t VK_RIGHT = 39;
inline constexpr std::uint16_t VK_DOWN = 40;
inline constexpr std::uint16_t VK_INSERT = 45;
inline constexpr std::uint16_t VK_DELETE = 46;
// A letter key's code is its capital letter's.
inline constexpr std::uint16_t VK_A = 'A';

// The virtual-key code of a Qt key: letters 65..90 whatever the case or keyboard layout
// letter, digits 48..57, F1..F12 112..123 and the keys above; 0 for keys without one.
std::uint16_t VirtualKeyOf(const QKeyEvent& event);
TShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers);

// The character a key press produces, as a window's key-press event sees it, or 0 for none:
// letters, digits, punctuation and Space, with or without Shift; Enter (13), Escape (27) and
// Backspace (8); letters also with Ctrl (their control codes 1 to 26). Nothing comes with Alt
// held, from Ctrl with anything but a letter, from Tab (focus navigation takes it), or from
// keys that type nothing: arrows, function keys, Insert, Delete, Home, End, Page Up and Down,
// and the modifier keys alone.
char16_t CharacterOf(const QKeyEvent& event);

// sender: the control that raised the event.
using TNotifyEvent = std::function<void(QObject* sender)>;
// key: the character typed (a handler may change it).
using TKeyPressEvent = std::function<void(QObject* sender, char16_t& key)>;
// key: the virtual-key code (a handler may change it); shift: the modifier keys held.
using TKeyEvent = std::function<void(QObject* sender, std::uint16_t& key, TShiftState shift)>;
