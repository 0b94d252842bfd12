#include "PageAccessibility.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QAccessibleInterface>
#include <QCoreApplication>
#include <QHash>
#include <QMessageBox>
#include <QRect>
#include <QScrollBar>
#include <QSet>
#include <QString>
#include <QTimer>

#include <utility>

#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include <emscripten.h>

// The page's side of these (kreisbahnen-page.js); a page without it, such as a test's, hears
// nothing. Qt's ids lie above 2^31: ">>> 0" reads them back unsigned.
EM_JS(void, PageSay, (const char *text), {
    if (window.kreisbahnenSay)
        window.kreisbahnenSay(UTF8ToString(text));
})

EM_JS(void, PageAlert, (const char *text), {
    if (window.kreisbahnenAlert)
        window.kreisbahnenAlert(UTF8ToString(text));
})

EM_JS(void, PageMirror,
      (unsigned id, unsigned parent, const char *role, const char *name, const char *description, const char *value,
       int state, int x, int y, int width, int height),
      {
          if (window.kreisbahnenMirror)
              window.kreisbahnenMirror(id >>> 0, parent >>> 0, UTF8ToString(role), UTF8ToString(name),
                                       UTF8ToString(description), UTF8ToString(value), state, [ x, y, width, height ]);
      })

EM_JS(void, PageForget, (unsigned id), {
    if (window.kreisbahnenForget)
        window.kreisbahnenForget(id >>> 0);
})

EM_JS(void, PageFocus, (unsigned id), {
    if (window.kreisbahnenFocus)
        window.kreisbahnenFocus(id >>> 0);
})

namespace {

// The page's flags for a counterpart's state, as kreisbahnen-page.js reads them.
enum PageState { Hidden = 1, Disabled = 2, ReadOnly = 4, Checked = 8 };

// The ARIA role of a control's counterpart; none for what a screen reader needs no element for
// (labels, which name their controls; the announcement board, which the live region replaces).
const char *PageRole(QAccessible::Role role, bool named)
{
    switch (role) {
    case QAccessible::Button:
        return "button";
    case QAccessible::CheckBox:
        return "checkbox";
    case QAccessible::ScrollBar:
    case QAccessible::Slider:
        return "slider";
    case QAccessible::EditableText:
        return "textbox";
    case QAccessible::Grouping:
    case QAccessible::Window:
        return "group";
    case QAccessible::Dialog:
        return "dialog";
    case QAccessible::Graphic:
    case QAccessible::Canvas:
        return "img";
    case QAccessible::Table:
        return "table";
    case QAccessible::PopupMenu:
        return "menu";
    case QAccessible::MenuItem:
        return "menuitem";
    // A widget of the program's own that draws (the drawing area) is a picture with its name; the
    // unnamed ones only hold others.
    case QAccessible::Client:
        return named ? "img" : nullptr;
    default:
        return nullptr;
    }
}

// A scroll area's own scroll bar (it sits in a container of the area), not a scroll bar inside
// the area's content such as the height's.
bool ScrollsAnArea(const QObject *object)
{
    for (const QObject *up = object ? object->parent() : nullptr; up; up = up->parent()) {
        if (const auto *area = qobject_cast<const QAbstractScrollArea *>(up))
            return area->verticalScrollBar() == object || area->horizontalScrollBar() == object;
    }
    return false;
}

const char *PageRole(QAccessibleInterface *control)
{
    return PageRole(control->role(), !control->text(QAccessible::Name).isEmpty());
}

class PageMirrorOfControls {
public:
    static PageMirrorOfControls &Instance()
    {
        static PageMirrorOfControls mirror;
        return mirror;
    }

    void Handle(QAccessibleEvent *event)
    {
        switch (event->type()) {
        case QAccessible::Alert:
            if (auto *box = qobject_cast<QMessageBox *>(event->object()))
                PageAlert(box->text().toUtf8().constData());
            ScheduleRebuild();
            break;
        case QAccessible::Focus:
            Focus(event->accessibleInterface());
            break;
        case QAccessible::ValueChanged:
            // A scroll bar moves every control it scrolls: their places for a finger and for a
            // screen reader's touch exploration are walked afresh.
            if (ScrollsAnArea(event->object()))
                ScheduleRebuild();
            Refresh(event->accessibleInterface());
            break;
        case QAccessible::TextUpdated:
        case QAccessible::TextInserted:
        case QAccessible::TextRemoved:
        case QAccessible::NameChanged:
        case QAccessible::DescriptionChanged:
        case QAccessible::StateChanged:
            Refresh(event->accessibleInterface());
            break;
        case QAccessible::ObjectShow:
        case QAccessible::ObjectHide:
        case QAccessible::ObjectCreated:
        case QAccessible::ObjectDestroyed:
        case QAccessible::ObjectReorder:
        case QAccessible::ParentChanged:
        case QAccessible::PopupMenuStart:
        case QAccessible::PopupMenuEnd:
            ScheduleRebuild();
            break;
        default:
            break;
        }
    }

private:
    // Controls come and go in bursts (a window built, a menu opened): the tree is walked once the
    // burst has passed, from the event loop, never inside the event that reported it.
    void ScheduleRebuild()
    {
        if (RebuildDue)
            return;
        RebuildDue = true;
        QTimer::singleShot(0, QCoreApplication::instance(), [this] {
            RebuildDue = false;
            Rebuild();
        });
    }

    void Rebuild()
    {
        QSet<QAccessible::Id> seen;
        if (QAccessibleInterface *application = QAccessible::queryAccessibleInterface(QCoreApplication::instance()))
            MirrorChildren(application, 0, seen);
        for (auto known = Parents.begin(); known != Parents.end();) {
            if (seen.contains(known.key())) {
                ++known;
                continue;
            }
            PageForget(known.key());
            known = Parents.erase(known);
        }
        if (FocusId)
            PageFocus(FocusId);
    }

    void MirrorChildren(QAccessibleInterface *parent, QAccessible::Id mirroredParent, QSet<QAccessible::Id> &seen)
    {
        const int count = parent->childCount();
        for (int index = 0; index < count; ++index) {
            QAccessibleInterface *child = parent->child(index);
            if (!child || !child->isValid())
                continue;
            QAccessible::Id parentOfGrandchildren = mirroredParent;
            if (PageRole(child)) {
                const QAccessible::Id id = QAccessible::uniqueId(child);
                Mirror(child, id, mirroredParent);
                seen.insert(id);
                parentOfGrandchildren = id;
            }
            // What is hidden keeps its counterpart, hidden too, but nothing inside it: a hidden
            // window's controls are walked once it is shown.
            if (!child->state().invisible)
                MirrorChildren(child, parentOfGrandchildren, seen);
        }
    }

    void Mirror(QAccessibleInterface *control, QAccessible::Id id, QAccessible::Id parent)
    {
        Parents.insert(id, parent);
        const QAccessible::State state = control->state();
        const int flags = (state.invisible ? Hidden : 0) | (state.disabled ? Disabled : 0)
                          | (state.readOnly ? ReadOnly : 0) | (state.checked ? Checked : 0);
        QString value;
        if (QAccessibleValueInterface *range = control->valueInterface()) {
            value = QStringLiteral("%1 %2 %3")
                        .arg(range->currentValue().toString(), range->minimumValue().toString(),
                             range->maximumValue().toString());
        } else {
            value = control->text(QAccessible::Value);
        }
        // Where the control lies on the canvas, in the page's pixels: the screen is the canvas.
        const QRect place = control->rect();
        PageMirror(id, parent, PageRole(control), control->text(QAccessible::Name).toUtf8().constData(),
                   control->text(QAccessible::Description).toUtf8().constData(), value.toUtf8().constData(), flags,
                   place.x(), place.y(), place.width(), place.height());
    }

    // A line edit reports its change before its text holds it: the counterpart is brought up to
    // date once the event that changed it is over. A flight's clock so costs one pass a frame.
    void Refresh(QAccessibleInterface *control)
    {
        if (!control || !control->isValid())
            return;
        ChangedIds.insert(QAccessible::uniqueId(control));
        if (RefreshDue)
            return;
        RefreshDue = true;
        QTimer::singleShot(0, QCoreApplication::instance(), [this] {
            RefreshDue = false;
            const QSet<QAccessible::Id> changed = std::exchange(ChangedIds, {});
            for (const QAccessible::Id id : changed) {
                QAccessibleInterface *changedControl = QAccessible::accessibleInterface(id);
                const auto known = Parents.constFind(id);
                if (!changedControl || !changedControl->isValid())
                    continue;
                if (known != Parents.constEnd())
                    Mirror(changedControl, id, known.value());
                else if (PageRole(changedControl))
                    ScheduleRebuild();
            }
        });
    }

    // The focus may move while a window is being torn down, when walking its controls would reach
    // into half-destroyed widgets: a control the page does not have yet gets the focus once the
    // walk that adds it has run from the event loop.
    void Focus(QAccessibleInterface *control)
    {
        if (!control || !control->isValid())
            return;
        FocusId = QAccessible::uniqueId(control);
        if (Parents.contains(FocusId))
            PageFocus(FocusId);
        else
            ScheduleRebuild();
    }

    // Each counterpart's mirrored parent (0: the canvas itself), which also tells what the page has.
    QHash<QAccessible::Id, QAccessible::Id> Parents;
    QSet<QAccessible::Id> ChangedIds;
    QAccessible::Id FocusId = 0;
    bool RebuildDue = false;
    bool RefreshDue = false;
};

void PageUpdate(QAccessibleEvent *event)
{
    PageMirrorOfControls::Instance().Handle(event);
}

} // namespace

void ConnectPageAccessibility()
{
    // Qt 6.4 workaround: Qt 6.4's WebAssembly platform has no accessibility bridge, so Qt reports
    // nothing of its controls until something marks accessibility active. Removable from Qt 6.5 on,
    // whose WebAssembly platform mirrors the controls in the page itself.
    if (QPlatformIntegration *integration = QGuiApplicationPrivate::platformIntegration()) {
        if (QPlatformAccessibility *accessibility = integration->accessibility())
            accessibility->setActive(true);
    }
    QAccessible::installUpdateHandler(PageUpdate);
    // Once the program ends, its widgets are destroyed one by one: nothing is left to mirror, and the
    // page shows the ended page instead.
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit,
                     [] { QAccessible::installUpdateHandler(nullptr); });
}

void AnnounceInPage(const QString &text)
{
    PageSay(text.toUtf8().constData());
}
