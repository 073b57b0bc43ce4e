#pragma once
// The up-down control: a pair of arrows tied to a buddy edit field. The arrows step the buddy's integer
// within the up-down's own range; whatever is typed into the buddy stays as typed, so the range the arrows
// reach may be narrower than the range the window's data exchange accepts.

#include <QPointer>
#include <QSpinBox>

class QLineEdit;

namespace framework {

// Through Window by its own control id: setRange sets the arrows' range and leaves the buddy alone;
// position reads the up-down's value, which follows every change of the buddy's integer, brought into the
// range; setPosition writes the buddy. A step reads the buddy's integer, brings it into the range, steps it,
// writes it back without thousands separators and tells the buddy's window of the edit (EN_CHANGE). The Up
// and Down keys step from within the buddy too; the up-down takes the focus by Tab and then steps with the
// arrow keys, Page Up and Page Down (ten steps) and the wheel. The arrows do nothing while the buddy is
// disabled.
class UpDown final : public QSpinBox
{
    Q_OBJECT
    Q_PROPERTY(int buddyId READ buddyId WRITE setBuddyId)

public:
    explicit UpDown(QWidget* parent = nullptr);

    int buddyId() const { return m_buddyId; }
    // The buddy is the edit field with this control id in the up-down's form (Designer sets it); it may
    // come before or after the up-down there.
    void setBuddyId(int id);
    QLineEdit* buddy() const;

    void stepBy(int steps) override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    StepEnabled stepEnabled() const override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Looks the buddy up until it is found, and ties it to the arrows.
    QLineEdit* findBuddy() const;
    void attachBuddy(QLineEdit* buddy);
    void followBuddy(const QString& text);
    void onValueChanged(int value);
    // The buddy's integer brought into the range; the up-down's value when the buddy holds none.
    int current() const;

    int m_buddyId = 0;
    QPointer<QLineEdit> m_buddy;
};

} // namespace framework
