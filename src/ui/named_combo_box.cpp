/*
 * Gives specially marked drop-downs their own accessible interface, whose name is the box's
 * accessible name and whose value is its current text. NameDropDownByItsCaption installs a factory
 * once and tags the box with a property. For tagged boxes the factory builds a NamedDropDown, and
 * for any other object it returns null so Qt uses its usual interface. The tag must be set before
 * Qt first asks for the box's interface.
 */
#include "ui/named_combo_box.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>

namespace quillon {

namespace {

constexpr const char* kNamedByCaption = "quillonNamedByCaption";

class NamedDropDown : public QAccessibleWidget {
  public:
    explicit NamedDropDown(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

    QString text(QAccessible::Text t) const override {
        switch (t) {
            case QAccessible::Name:
                return box()->accessibleName();
            case QAccessible::Value:
                return box()->currentText();
            default:
                return QAccessibleWidget::text(t);
        }
    }

    // Its list of entries, as Qt's own drop-down gives it.
    int childCount() const override { return 1; }
    // The popup's item view is the only child, at index 0.
    QAccessibleInterface* child(int index) const override {
        return index == 0 ? QAccessible::queryAccessibleInterface(box()->view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child != nullptr && child->object() == box()->view() ? 0 : -1;
    }

    QStringList actionNames() const override {
        return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
    }
    // Both the show-menu action and the press action open the popup.
    void doAction(const QString& action) override {
        if (action == showMenuAction() || action == pressAction()) {
            box()->showPopup();
        } else {
            QAccessibleWidget::doAction(action);
        }
    }

  private:
    QComboBox* box() const { return static_cast<QComboBox*>(widget()); }
};

QAccessibleInterface* namedDropDowns(const QString& className, QObject* object) {
    auto* box = qobject_cast<QComboBox*>(object);
    // Only a query for the class name QComboBox on a tagged box is answered.
    if (className != QLatin1String("QComboBox") || box == nullptr ||
        !box->property(kNamedByCaption).toBool())
        return nullptr;
    return new NamedDropDown(box);
}

}  // namespace

void NameDropDownByItsCaption(QComboBox* box) {
    // The initializer of the static local runs once, so the factory is installed only on the first
    // call.
    static const bool installed = [] {
        QAccessible::installFactory(namedDropDowns);
        return true;
    }();
    (void)installed;
    box->setProperty(kNamedByCaption, true);
}

}  // namespace quillon
