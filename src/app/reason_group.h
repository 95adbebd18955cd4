// The failure dialog's list of reasons: a radio group that a double-click on a reason also
// ends, as a double-click ends a line field, so the dialog can be finished by mouse alone.
#pragma once

#include <string>

#include "form/choice_group.h"

class ReasonGroup : public RadioGroup {
public:
    using RadioGroup::RadioGroup;

    FormAction handleEvent(KeyCode key, uint8_t column, uint8_t row) override;
};
