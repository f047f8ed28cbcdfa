// The story book's reading progress, kept in the player profile.

#include "core/book_progress.h"
#include "game/main_logic.h"
#include "game/user_profile.h"

using namespace QX20;

bool CMainLogic::SetBookPages(const CGBookProgress& book) {
    if (!m_pProfile)
        return false;
    book.CopyTo(m_pProfile->m_book);
    return m_pProfile->Save();
}
