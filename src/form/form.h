// The form manager: runs a list of items, keeps one focused, sends each key or click to the
// item it concerns and acts on what the items answer. A WindowedForm runs inside a Window.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "form/form_item.h"
#include "input/key_codes.h"

class Window;

// Set by items from matchesHotKey or hitTest (an escape or help code), never by covers; shared by
// nested forms, false between runs.
extern bool escapeFlag;
extern bool helpFlag;

// One item of a form's list; the list is doubly linked and read as a ring.
struct FormNode {
    FormItem* item = nullptr;  // not owned
    FormNode* next = nullptr;
    FormNode* previous = nullptr;
};

// The hooks. Their arguments are in and out: a hook may change the key, the cell or the id
// (an id that differs from the current item's afterwards redirects the focus).
using KeyHook = std::function<FormAction(KeyCode& key, uint8_t& column, uint8_t& row, ItemId& id)>;
using LeaveHook = std::function<FormAction(ItemId& id)>;
using EnterHook = std::function<FormAction(ItemId& id, ItemId previousId)>;
using HelpHook = std::function<void(ItemId id)>;
// Asked each time the form is about to finish (action 3): an item it names holds a value that
// was never checked on its way in (set from outside the form). That item takes the focus and
// is asked to leave, as if the user had tried to; when it refuses, the form runs on.
using FinishCheck = std::function<FormItem*()>;

class Form {
public:
    Form();
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    // Slot 0: turns the pointer cell of a mouse event into the form's own coordinates.
    virtual void mapMouse(KeyCode& key, uint8_t& column, uint8_t& row);
    // Slots 1-4.
    virtual void callHelpHook(ItemId id);
    virtual FormAction callKeyHook(KeyCode& key, uint8_t& column, uint8_t& row, ItemId& id);
    virtual FormAction callEnterHook(ItemId& id, ItemId previousId);
    virtual FormAction callLeaveHook(ItemId& id);
    // Slot 5: frees the nodes, never the items.
    virtual ~Form();

    // Appends the item (not copied, not owned); the first item added becomes current.
    void addItem(FormItem* item);
    // Runs until an end code (3, 4, 9..17) and returns it; 0 at once when no item can take
    // the focus.
    FormAction run();
    // One event: read, dispatch, act. Returns the action the step ended with.
    FormAction step();
    void redrawAll();
    FormNode* findByHotKey(KeyCode key);
    FormNode* findByPosition(uint8_t column, uint8_t row);
    // The node whose item covers the cell, found in findByPosition's order, asking nothing
    // that could set the flags: for the wheel, which presses nothing.
    FormNode* findUnderPointer(uint8_t column, uint8_t row) const;
    FormNode* findById(ItemId id);
    // Offers a message to every item after source in ring order.
    void broadcast(const FormMessage& message, FormNode* source);

    // An empty hook gives the default back: 0 from the three, a beep for help.
    void setKeyHook(KeyHook hook) { keyHook = std::move(hook); }
    void setLeaveHook(LeaveHook hook) { leaveHook = std::move(hook); }
    void setEnterHook(EnterHook hook) { enterHook = std::move(hook); }
    void setHelpHook(HelpHook hook) { helpHook = std::move(hook); }
    void setFinishCheck(FinishCheck check) { finishCheck = std::move(check); }

    FormNode* firstNode() const { return first; }
    FormNode* currentNode() const { return current; }
    FormItem* currentItem() const { return current ? current->item : nullptr; }

protected:
    FormNode* first = nullptr;
    FormNode* current = nullptr;
    KeyHook keyHook;
    LeaveHook leaveHook;
    EnterHook enterHook;
    HelpHook helpHook;
    FinishCheck finishCheck;

private:
    // What one step works on: the event (the hooks may change it), the action it has come
    // to and the node the focus is to move to or that is to be triggered.
    struct Event {
        KeyCode key = 0;
        uint8_t column = 0;
        uint8_t row = 0;
        bool pasted = false;  // a key of a paste
        FormAction action = actionNone;
        FormNode* target = nullptr;
    };
    // Where a focus move goes on: leave the current item (and then go to the target), go
    // to the target without leaving again, or stop.
    enum class FocusMove { leaveCurrent, goToTarget, done };

    FormNode* ringNext(FormNode* node) const;
    FormNode* ringPrevious(FormNode* node) const;
    FormNode* firstActiveFrom(FormNode* node, bool forwards) const;
    Event readEvent();
    // The first half of a step: the key hook, then the item the event concerns. True when
    // the focus is to move to (or trigger) event.target.
    bool dispatch(Event& event);
    // The second half: leave the current item, then enter or trigger the target, as often
    // as the items' answers ask for.
    void moveFocus(Event& event);
    // Asks the current item and the leave hook: on to the target, or done when the focus
    // stays where it is.
    FocusMove leaveCurrent(Event& event);
    // The target (active) becomes current and is entered.
    FocusMove enterTarget(Event& event);
    // The target (never focused: a hot key, the control keys) is entered in passing.
    FocusMove triggerTarget(Event& event);
    // Acts on the event's action (focus movement, redraw, message, help).
    void act(Event& event);
    // True when the finish check names an item that, given the focus, refuses to go.
    bool finishRefused();

    std::vector<std::unique_ptr<FormNode>> nodes_;
    FormNode* last_ = nullptr;
    // The last item entered whose id is neither 0 nor -1; the enter hook and help see it.
    ItemId lastId = 0;
};

// A form that owns a Window and maps mouse cells into its interior.
class WindowedForm : public Form {
public:
    WindowedForm();

    void mapMouse(KeyCode& key, uint8_t& column, uint8_t& row) override;
    // Removes and frees the window, then frees the nodes.
    ~WindowedForm() override;

    Window& window() { return *window_; }
    // Shows the window; the owner does this before run.
    void drawWindow();

private:
    std::unique_ptr<Window> window_;
};
