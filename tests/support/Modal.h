#pragma once
// Driving windows that are shown modally: the test's actions run from inside the modal loop.

#include "toolkit/Form.h"

#include <QTest>
#include <QTimer>
#include <functional>

// Shows `form` modally, runs `action` once it is up, and closes it afterwards if the action
// left it open; the modal result.
inline TModalResult RunModal(TForm& form, const std::function<void()>& action) {
    QTimer::singleShot(0, &form, [&] {
        (void)QTest::qWaitForWindowExposed(&form);
        action();
        if (form.isVisible())
            QTimer::singleShot(0, &form, [&] { form.close(); });
    });
    return form.ShowModal();
}

// The window of type T that `owner` has opened, or nullptr. (Our forms declare no Qt meta
// object, so findChild<T*> would take any widget for one.)
template <class T> T* OpenedWindow(QWidget& owner) {
    for (QWidget* child : owner.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (auto* window = dynamic_cast<T*>(child))
            return window;
    return nullptr;
}

// Runs `action` on the window of type T that `owner` has opened, once it shows (polled, for at
// most two seconds): for windows that a handler shows modally.
template <class T> void WhenShown(QWidget& owner, std::function<void(T&)> action, int tries = 200) {
    QTimer::singleShot(10, &owner, [&owner, action, tries] {
        T* window = OpenedWindow<T>(owner);
        if (window != nullptr && window->isVisible() && QTest::qWaitForWindowExposed(window))
            action(*window);
        else if (tries > 0)
            WhenShown<T>(owner, action, tries - 1);
    });
}
