#pragma once
// A lowered frame: a shadow line along the top and left edges, a light line along the bottom
// and right edges. It takes no input.

#include <QWidget>

class TBevel : public QWidget {
public:
    explicit TBevel(QWidget* parent = nullptr);
    void SetBounds(int left, int top, int width, int height) {
        setGeometry(left, top, width, height);
    }

protected:
    void paintEvent(QPaintEvent* e) override;
};
