// Bitmap resource ids of the hydraulic pressure gauge, shared by its records
// and its resource script.
#ifndef HYD_PRESS_RES_H
#define HYD_PRESS_RES_H

#define HYD_PRESS_FACE 0x100          // dial face, 200 x 200, 24 bits
#define HYD_PRESS_NEEDLE 0x1100       // needle, 120 x 20, 8 bits with a colour table

#endif
