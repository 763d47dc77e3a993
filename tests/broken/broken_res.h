// Bitmap resource ids of the broken fixture gauges.
#ifndef BROKEN_RES_H
#define BROKEN_RES_H

#define BROKEN_FACE 0x100             // a round face on a black surround
#define BROKEN_SMALL 0x101            // a picture smaller than the face
#define BROKEN_NEEDLE 0x1100
#define BROKEN_ABSENT 0x1700          // named by a record, carried by no module

#endif
