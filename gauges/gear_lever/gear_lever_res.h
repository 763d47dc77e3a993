// Bitmap resource ids of the landing-gear lever, shared by its records and
// its resource script. The icon's second image is the first id plus one.
#ifndef GEAR_LEVER_RES_H
#define GEAR_LEVER_RES_H

#define GEAR_LEVER_FACE 0x1500        // the empty gate
#define GEAR_LEVER_UP 0x1200          // icon image 0: lever up
#define GEAR_LEVER_DOWN 0x1201        // icon image 1: lever down

#endif
