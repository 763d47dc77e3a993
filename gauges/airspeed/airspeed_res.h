// Bitmap resource ids of the airspeed indicator, shared by its records and its
// resource script.
#ifndef AIRSPEED_RES_H
#define AIRSPEED_RES_H

#define AIRSPEED_FACE 0x100           // the dial face
#define AIRSPEED_NEEDLE 0x1100        // the needle, drawn pointing right

#endif
