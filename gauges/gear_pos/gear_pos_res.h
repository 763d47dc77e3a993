// Bitmap resource ids of the gear position indicator, shared by its records
// and its resource script. The icon's second image is the first id plus one.
#ifndef GEAR_POS_RES_H
#define GEAR_POS_RES_H

#define GEAR_POS_FACE 0x1600          // every lamp unlit
#define GEAR_POS_UP 0x1300            // icon image 0: red bar lit
#define GEAR_POS_DOWN 0x1301          // icon image 1: green arrows lit

#endif
