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

// sender: the control that raised the event.
using TNotifyEvent = std::function<void(QObject* sender)>;
// key: the virtual-key code (a handler may change it); shift: the modifier keys held.
using TKeyEvent = std::function<void(QObject* sender, std::uint16_t& key, TShiftState shift)>;
