// Bitmap resource ids of the broken gauges.
#ifndef BROKEN_RES_H
#define BROKEN_RES_H

#define BROKEN_FACE 0x100             // a round face on a black surround, 41 x 41
#define BROKEN_SMALL 0x101            // a picture smaller than the face, the face's next id
#define BROKEN_ICON 0x102             // two images of the face's size, for the icon
#define BROKEN_ICON_SECOND 0x103
#define BROKEN_NEEDLE 0x1100
#define BROKEN_ABSENT 0x1700          // named by a record, carried by no module

#endif
