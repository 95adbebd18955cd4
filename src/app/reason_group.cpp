#include "app/reason_group.h"

#include "input/key_codes.h"

FormAction ReasonGroup::handleEvent(KeyCode key, uint8_t column, uint8_t row) {
    if (key == keyLeftDoubleClick && entryAtMouse(column, row) > 0) {
        // The first click of the two chose the reason already, unless the pointer moved on.
        RadioGroup::handleEvent(keyLeftClick, column, row);
        return actionNext;
    }
    return RadioGroup::handleEvent(key, column, row);
}
