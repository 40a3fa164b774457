#include "toolkit/cbitmap.h"

#include "resources/resources.h"

namespace {

ImageView picture(int number, int scale)
{
    const TarnwellPicture p = tarnwellPicture(number, scale);
    return p.pixels ? ImageView{p.pixels, p.width, p.height} : ImageView{};
}

}  // namespace

CBitmap::CBitmap(int resourceNumber) : plain(picture(resourceNumber, 1)), twice(picture(resourceNumber, 2)) { }

void CBitmap::forget()
{
    if (--refCount == 0)
        delete this;
}
