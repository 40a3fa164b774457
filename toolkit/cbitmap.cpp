/*
 * Reads a resource's panel size once at construction, and whether a double-size drawing exists. It
 * serves pictures on demand and deletes itself when the last reference is forgotten.
 */
#include "toolkit/cbitmap.h"

#include "resources/resources.h"

CBitmap::CBitmap(int resourceNumber)
    : number(resourceNumber), width(tarnwellPictureSize(resourceNumber, 1).width),
      height(tarnwellPictureSize(resourceNumber, 1).height), hasTwice(tarnwellPictureSize(resourceNumber, 2).width > 0)
{
}

ImageView CBitmap::getPicture(int imageScale) const
{
    const TarnwellPicture p = tarnwellPicture(number, imageScale == 2 && hasTwice ? 2 : 1);
    return p.pixels ? ImageView{p.pixels, p.width, p.height} : ImageView{};
}

void CBitmap::forget()
{
    if (--refCount == 0)
        delete this;
}
