#include "form/form.h"

#include "input/character_classes.h"
#include "input/keyboard.h"
#include "input/mouse.h"
#include "platform/platform.h"
#include "windows/window.h"
#include "windows/window_look.h"

bool escapeFlag = false;
bool helpFlag = false;

namespace {

// A click on another item pauses this long before the focus moves, which also paces the
// repeated clicks that a held button produces.
constexpr int clickPauseMs = 175;

// A leave hook writes this into its id to keep the focus where it is; leaveCurrent looks for it.
constexpr ItemId noMoveId = -2;
constexpr ItemId anonymousId = -1;

// Called at both ends of run, so a flag raised during a nested run does not reach the form around
// it.
void clearFlags() {
    escapeFlag = false;
    helpFlag = false;
}

}  // namespace

// ---- Form ----

Form::Form() = default;

Form::~Form() = default;

// Without a window the items use screen cells, so nothing is translated.
void Form::mapMouse(KeyCode&, uint8_t&, uint8_t&) {}

// An empty hook is the default one: the three answer 0, help beeps.
void Form::callHelpHook(ItemId id) {
    if (helpHook) {
        helpHook(id);
    } else {
        beep();
    }
}

FormAction Form::callKeyHook(KeyCode& key, uint8_t& column, uint8_t& row, ItemId& id) {
    return keyHook ? keyHook(key, column, row, id) : actionNone;
}

FormAction Form::callEnterHook(ItemId& id, ItemId previousId) {
    return enterHook ? enterHook(id, previousId) : actionNone;
}

FormAction Form::callLeaveHook(ItemId& id) { return leaveHook ? leaveHook(id) : actionNone; }

void Form::addItem(FormItem* item) {
    if (!item) return;
    nodes_.push_back(std::make_unique<FormNode>());
    FormNode* node = nodes_.back().get();
    node->item = item;
    node->previous = last_;
    if (last_) {
        last_->next = node;
    } else {
        first = node;
        current = node;
    }
    last_ = node;
}

// The last node leads back to the first, so in a form of one item the item is its own neighbour.
FormNode* Form::ringNext(FormNode* node) const { return node->next ? node->next : first; }

FormNode* Form::ringPrevious(FormNode* node) const {
    return node->previous ? node->previous : last_;
}

FormNode* Form::firstActiveFrom(FormNode* node, bool forwards) const {
    for (std::size_t i = 0; i < nodes_.size(); ++i) {
        if (node->item->active()) return node;
        node = forwards ? ringNext(node) : ringPrevious(node);
    }
    return nullptr;
}

// An inactive item is drawn as inactive even when it is the current one.
void Form::redrawAll() {
    for (FormNode* node = first; node; node = node->next) {
        FormItem* item = node->item;
        DrawState state = DrawState::inactive;
        if (item->active()) state = node == current ? DrawState::focused : DrawState::normal;
        item->drawBody(state);
        item->drawLabel(state);
    }
}

FormNode* Form::findByHotKey(KeyCode key) {
    if (key == 0) return nullptr;
    // Only this copy is changed to upper case; the event keeps the key as typed for the item that
    // receives it.
    key = characterClasses->upperCaseKey(key);
    // When several items share a hot key, the focused one wins, then the first in the list.
    if (current && current->item->matchesHotKey(key)) return current;
    // The current item is asked again in its place: matchesHotKey may set the flags.
    for (FormNode* node = first; node; node = node->next) {
        if (node->item->matchesHotKey(key)) return node;
    }
    return nullptr;
}

// The current item is asked first here too, which decides between items whose areas overlap.
FormNode* Form::findByPosition(uint8_t column, uint8_t row) {
    if (current && current->item->hitTest(column, row)) return current;
    for (FormNode* node = first; node; node = node->next) {
        if (node->item->hitTest(column, row)) return node;
    }
    return nullptr;
}

FormNode* Form::findUnderPointer(uint8_t column, uint8_t row) const {
    if (current && current->item->covers(column, row)) return current;
    for (FormNode* node = first; node; node = node->next) {
        if (node->item->covers(column, row)) return node;
    }
    return nullptr;
}

FormNode* Form::findById(ItemId id) {
    for (FormNode* node = first; node; node = node->next) {
        if (node->item->id() == id) return node;
    }
    return nullptr;
}

FormAction Form::run() {
    clearFlags();
    redrawAll();
    const bool showedPointer = !mouse->visible();
    if (showedPointer) mouse->show();

    FormAction result = actionNone;
    FormNode* focusable = nullptr;
    if (current && current->item->canFocus()) {
        focusable = current;
    } else {
        for (FormNode* node = first; node && !focusable; node = node->next) {
            if (node->item->canFocus()) focusable = node;
        }
    }
    if (focusable) {
        current = focusable;
        current->item->enter(0, 0, 0);
        lastId = current->item->id();
        FormAction action = actionNone;
        do {
            action = step();
            if (action == actionFinish && finishRefused()) action = actionNone;
        } while (!isEndCode(action));
        mouse->waitForRelease();
        // Finishing always takes place, even when the current item would refuse to go.
        if (action != actionEscape) current->item->leave();
        result = action;
    }

    if (showedPointer) mouse->hide();
    clearFlags();
    return result;
}

FormAction Form::step() {
    if (!current) return actionNone;
    Event event = readEvent();
    if (dispatch(event)) moveFocus(event);
    return event.action;
}

bool Form::finishRefused() {
    FormItem* const refusing = finishCheck ? finishCheck() : nullptr;
    if (!refusing || !refusing->active()) return false;
    FormNode* node = first;
    while (node && node->item != refusing) node = node->next;
    if (!node) return false;
    if (node != current) {
        // The way a click on it would go: the current item is left, this one entered.
        Event event;
        event.target = node;
        moveFocus(event);
        // The current item refused to go (and said why): the form runs on all the same.
        if (current != node) return true;
    }
    return !current->item->leave();
}

Form::Event Form::readEvent() {
    keyboard->getKey();
    Event event;
    event.key = keyboard->lastKey();
    event.pasted = keyboard->paste() != 0;
    event.column = keyboard->lastColumn();
    event.row = keyboard->lastRow();
    mapMouse(event.key, event.column, event.row);
    return event;
}

bool Form::dispatch(Event& event) {
    // A paste is text for the focused item, never a hot key or a command to the form.
    if (event.pasted) {
        takePaste(*current->item, event.key);
        return false;
    }
    // The wheel scrolls what it is turned over, and moves no focus.
    if (isWheelKey(event.key)) {
        if (FormNode* node = findUnderPointer(event.column, event.row)) {
            takeWheel(*node->item, event.key, node == current);
        }
        return false;
    }
    ItemId id = current->item->id();
    FormAction hookAction = actionEscape;
    if (event.key != keyWindowClosed) {
        hookAction = callKeyHook(event.key, event.column, event.row, id);
    }
    if (isEndCode(hookAction)) {
        event.action = hookAction;
        return false;
    }
    if (hookAction == actionRedrawAll) redrawAll();
    // Work woke the wait: for the hook of the form that started it, never for an item.
    if (event.key == keyWake) return false;

    if (current->item->id() != id) {
        event.target = findById(id);
    } else {
        event.target = findByHotKey(event.key);
    }
    if (event.target) return true;

    if (event.key == keyLeftClick || event.key == keyLeftDoubleClick) {
        event.target = findByPosition(event.column, event.row);
        // A click on nothing is ignored; one on the current item is its own business.
        if (!event.target) return false;
        if (event.target == current) {
            event.action = current->item->handleEvent(event.key, event.column, event.row);
            act(event);
            return false;
        }
        platform().sleepMs(clickPauseMs);
        return true;
    }
    event.action = current->item->handleEvent(event.key, event.column, event.row);
    act(event);
    // act chose a neighbour for actions 1 and 2.
    return event.target != nullptr;
}

// Loops because an item or hook can redirect the move while it is under way. The flags are tested
// at the start of each turn, since the hot-key search or the leaving before it may have set them.
void Form::moveFocus(Event& event) {
    FocusMove next = FocusMove::leaveCurrent;
    while (next != FocusMove::done) {
        if (escapeFlag) {
            event.action = actionEscape;
            return;
        }
        if (helpFlag) {
            callHelpHook(current->item->id());
            event.action = actionNone;
            helpFlag = false;
            // Before the current item was asked, the focus stays; on the way on, it goes on.
            if (next == FocusMove::leaveCurrent) return;
            continue;
        }
        if (next == FocusMove::leaveCurrent) {
            next = leaveCurrent(event);
            if (next == FocusMove::done) return;
        }
        // A hook may name an id that no item has: nothing to move to.
        if (!event.target) {
            event.action = actionNone;
            return;
        }
        // Only active items can become current; others are triggered in passing while current
        // stays the same.
        next = event.target->item->active() ? enterTarget(event) : triggerTarget(event);
    }
}

Form::FocusMove Form::leaveCurrent(Event& event) {
    // An item may refuse to go. The action is then cleared, so the step ends with the focus
    // unchanged.
    if (!current->item->leave()) {
        event.action = actionNone;
        return FocusMove::done;
    }
    // An item that is inactive after leaving is passed over without asking the leave hook.
    if (!current->item->active()) return FocusMove::goToTarget;
    ItemId id = current->item->id();
    const FormAction r = callLeaveHook(id);
    if (isEndCode(r)) {
        event.action = r;
        return FocusMove::done;
    }
    // redrawAll paints the current item as focused, but it has just been left, so it is drawn
    // again as normal.
    if (r == actionRedrawAll) {
        redrawAll();
        current->item->drawBody(DrawState::normal);
        current->item->drawLabel(DrawState::normal);
    }
    // The item was already left, so it is drawn as focused again to match the focus it keeps.
    if (id == noMoveId) {
        event.action = actionNone;
        current->item->drawBody(DrawState::focused);
        return FocusMove::done;
    }
    if (current->item->id() != id) event.target = findById(id);
    return FocusMove::goToTarget;
}

Form::FocusMove Form::enterTarget(Event& event) {
    // Set before the enter hook runs, so if the hook ends the form, this item is already the
    // current one.
    current = event.target;
    ItemId id = current->item->id();
    const FormAction r = callEnterHook(id, lastId);
    if (isEndCode(r)) {
        event.action = r;
        return FocusMove::done;
    }
    if (r == actionRedrawAll) redrawAll();
    if (current->item->id() != id) {
        // The hook sent the focus on: to that item, without leaving this one first.
        event.target = findById(id);
        event.action = actionNone;
        return FocusMove::goToTarget;
    }
    const ItemId entered = current->item->id();
    // An anonymous item entered by a single click or by its own hot key is not remembered, so help
    // asked for there still concerns the item before it. For example, with lastId 5, clicking an
    // item with id -1 leaves 5 in place.
    if ((entered != 0 && entered != anonymousId) ||
        (entered == anonymousId && event.key != keyLeftClick &&
         event.key != current->item->hotKey())) {
        lastId = entered;
    }
    event.action = current->item->enter(event.key, event.column, event.row);
    act(event);
    // act has already chosen the neighbour; this item was entered, so it must be left before
    // moving on.
    if (event.action == actionNext || event.action == actionPrevious) {
        return FocusMove::leaveCurrent;
    }
    return FocusMove::done;
}

Form::FocusMove Form::triggerTarget(Event& event) {
    // The item is entered without becoming current, so act counts a neighbour from the focused
    // item and not from the one triggered.
    event.action = event.target->item->enter(event.key, event.column, event.row);
    act(event);
    // The item stays where it was, so the neighbour act chose is entered without another
    // leave; any other answer ends the move (triggering again would answer the same).
    if (event.action == actionNext || event.action == actionPrevious) {
        return FocusMove::goToTarget;
    }
    return FocusMove::done;
}

// Can change event.target, event.action and even current, so callers read them again afterwards.
// For next and previous the target is null when no item is active.
void Form::act(Event& event) {
    switch (event.action) {
        case actionNext: event.target = firstActiveFrom(ringNext(current), true); break;
        case actionPrevious: event.target = firstActiveFrom(ringPrevious(current), false); break;
        case actionRedrawAll: redrawAll(); break;
        case actionMessage: {
            FormMessage message;
            current->item->queryMessage(message);
            // A first word of 0 means there is no message to send.
            if (message.words[0] != 0) broadcast(message, current);
            break;
        }
        case actionHelp:
            callHelpHook(lastId);
            // Focus goes back to the item that help was about, provided the current one lets go.
            // If lastId is 5 and a help button with id -1 was clicked, item 5 becomes current
            // again.
            if (lastId != 0 && lastId != anonymousId && current->item->leave()) {
                if (FormNode* node = findById(lastId)) current = node;
            }
            // Key 0 keeps the item from acting on the help key a second time, and its answer
            // replaces actionHelp.
            event.action = current->item->enter(0, event.column, event.row);
            break;
        default: break;
    }
}

void Form::broadcast(const FormMessage& message, FormNode* source) {
    // A working copy, because receivers mark a message as taken by setting its first word to 0.
    FormMessage m = message;
    // Starts after the source and stops on reaching it again, so the sender never receives its own
    // message. In a form of one item the loop body does not run.
    for (FormNode* node = ringNext(source); node != source; node = ringNext(node)) {
        FormMessage reply;
        node->item->receiveMessage(m, reply);
        // A reply makes its own round, starting after the item that sent it, before the original
        // goes on.
        if (reply.words[0] != 0) broadcast(reply, node);
        if (m.words[0] == 0) {
            // The item took the message: the sender hears of it and may send another.
            source->item->messageReturned(m);
            if (m.words[0] == 0) return;
            broadcast(m, source);
        }
    }
    source->item->messageReturned(m);
}

// ---- WindowedForm ----

WindowedForm::WindowedForm() : window_(std::make_unique<Window>()) {}

// The window goes first: members are destroyed before the base that holds the nodes.
WindowedForm::~WindowedForm() = default;

void WindowedForm::drawWindow() { window_->draw(); }

void WindowedForm::mapMouse(KeyCode& key, uint8_t& column, uint8_t& row) {
    window_->processKey(key, column, row);
    const int left = window_->left();
    const int top = window_->top();
    if (key == keyWindowMoved || column < left || row < top) {
        column = 0;
        row = 0;
        return;
    }
    const Corners inside = window_->interior();
    const int c = column - inside.x1 + 1;
    const int r = row - inside.y1 + 1;
    column = static_cast<uint8_t>(c < 0 ? 0 : c);
    row = static_cast<uint8_t>(r < 0 ? 0 : r);
}
