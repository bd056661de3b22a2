// DoEvents: lets the calling thread's window messages be handled (sent,
// posted and timer messages waiting now), as the forms runtime's event
// yield does, then returns.
#pragma once

void DoEvents();
