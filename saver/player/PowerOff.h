#pragma once

// The run screen's two small services: the text of the clock strip, and
// the timed power-off.

#include <string>

#include "components/SysUtils.h"

// The clock strip's text for a local date-time: yyyy年mm月dd日 星期X hh:nn:ss,
// X the weekday's character (日 for Sunday, 一 to 六 for Monday to Saturday).
std::string ClockCaption(TDateTime Now);

// Asks Windows to power the computer off (forcing applications closed when
// Force is set). On NT-family systems it first enables the shutdown
// privilege of the process; a step that fails is reported in a message box
// whose text is "PowerOff Error" and whose title names the step, and the
// computer stays on.
void PowerOff(bool Force);
