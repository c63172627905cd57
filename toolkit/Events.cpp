/*
 * Translates Qt key events into the Windows terms the windows work with: a virtual-key code,
 * modifier bits and a typed character. The functions keep no state, so each result depends on the
 * event alone. The key code comes from the Qt key first and from the physical key only as a
 * fallback; the character lookup reuses that code to recognise letters held with Ctrl.
 */
#include "toolkit/Events.h"

#include <QKeyEvent>

namespace {

// Letter keys by their position, so that Ctrl+A is 65 on a Cyrillic layout too.
std::uint16_t LetterFromScanCode(quint32 scanCode) {
    // X11 key codes of the letter keys on a standard PC keyboard (evdev + 8).
    static const struct {
        quint32 code;
        char letter;
    } keys[] = {{38, 'A'}, {56, 'B'}, {54, 'C'}, {40, 'D'}, {26, 'E'}, {41, 'F'}, {42, 'G'},
                {43, 'H'}, {31, 'I'}, {44, 'J'}, {45, 'K'}, {46, 'L'}, {58, 'M'}, {57, 'N'},
                {32, 'O'}, {33, 'P'}, {24, 'Q'}, {27, 'R'}, {39, 'S'}, {28, 'T'}, {30, 'U'},
                {55, 'V'}, {25, 'W'}, {53, 'X'}, {29, 'Y'}, {52, 'Z'}};
    for (const auto& key : keys)
        if (key.code == scanCode)
            return static_cast<std::uint16_t>(key.letter);
    return 0;
}

} // namespace

std::uint16_t VirtualKeyOf(const QKeyEvent& event) {
    const int key = event.key();
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return static_cast<std::uint16_t>('A' + (key - Qt::Key_A));
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return static_cast<std::uint16_t>('0' + (key - Qt::Key_0));
    // F1 to F12 follow one another in both numberings, so an offset is enough: F5 gives 112 + 4 =
    // 116.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
        return static_cast<std::uint16_t>(112 + (key - Qt::Key_F1));
    switch (key) {
    case Qt::Key_Backspace:
        return VK_BACK;
    case Qt::Key_Tab:
    // Qt reports Shift+Tab as a key of its own, Key_Backtab; here it is the same key as Tab.
    case Qt::Key_Backtab:
        return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return VK_RETURN;
    case Qt::Key_Shift:
        return VK_SHIFT;
    case Qt::Key_Control:
        return VK_CONTROL;
    case Qt::Key_Alt:
        return VK_MENU;
    case Qt::Key_Escape:
        return VK_ESCAPE;
    case Qt::Key_Space:
        return VK_SPACE;
    case Qt::Key_PageUp:
        return VK_PRIOR;
    case Qt::Key_PageDown:
        return VK_NEXT;
    case Qt::Key_End:
        return VK_END;
    case Qt::Key_Home:
        return VK_HOME;
    case Qt::Key_Left:
        return VK_LEFT;
    case Qt::Key_Up:
        return VK_UP;
    case Qt::Key_Right:
        return VK_RIGHT;
    case Qt::Key_Down:
        return VK_DOWN;
    case Qt::Key_Insert:
        return VK_INSERT;
    case Qt::Key_Delete:
        return VK_DELETE;
    default:
        // Reached on a Cyrillic layout, for instance, where key() is no Latin letter: scan code 38
        // still gives 65. A position outside the table gives 0.
        return LetterFromScanCode(event.nativeScanCode());
    }
}

TShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers) {
    TShiftState shift = 0;
    if (modifiers & Qt::ShiftModifier)
        shift |= ssShift;
    if (modifiers & Qt::AltModifier)
        shift |= ssAlt;
    if (modifiers & Qt::ControlModifier)
        shift |= ssCtrl;
    return shift;
}

char16_t CharacterOf(const QKeyEvent& event) {
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    // Tested before the switch, so that Alt+Enter and Alt+Escape give nothing either.
    if (modifiers & Qt::AltModifier)
        return 0;
    switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Escape:
        return 27;
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Delete:
        return 0;
    default:
        break;
    }
    const std::uint16_t key = VirtualKeyOf(event);
    const bool letter = key >= 'A' && key <= 'Z';
    // Ctrl+C gives 67 - 65 + 1 = 3. The switch has already answered for Enter, Escape and
    // Backspace, which therefore keep their codes with Ctrl held.
    if (modifiers & Qt::ControlModifier)
        return letter ? static_cast<char16_t>(key - 'A' + 1) : 0;
    const QString text = event.text();
    // Keys without text end here, and so do those whose text is a control character.
    if (text.isEmpty() || !text.front().isPrint())
        return 0;
    return text.front().unicode();
}
