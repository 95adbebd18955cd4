/* The code a review without a desk never runs, apart from the code every run goes through:
   the desk (its layer and the program's use of it), the archives' layer and the RELEASE
   window (F3 only), and the C++ runtime's demangler (a fatal error's message only). The
   kernel maps a program's code in blocks of the page cache, not page by page, so code that
   is run pulls its neighbours into memory: kept together, after the rest and aligned to
   blocks of its own, this code stays on the disk until it is used. Only each file's own
   functions move: its static initialisers (.text.startup) run in every run, and the inline
   and template functions it shares with other files (.text._Z...) may be the copy every run
   calls. A file whose static initialisers call its own functions stays out (the key help's
   tables). Added to the linker's own script (GNU ld); the -T script's rules take their
   input sections before the default script's. */
SECTIONS
{
  /* After the code every run goes through, on blocks of its own. */
  .text.cold ALIGN(0x10000) :
  {
    *libqc_desk.a:*(.text .text.unlikely)
    *libqc_release.a:*(.text .text.unlikely)
    *libqc_app.a:desk_use.cpp.o(.text .text.unlikely)
    *libqc_app.a:desk_worker.cpp.o(.text .text.unlikely)
    *libqc_app.a:desk_commands.cpp.o(.text .text.unlikely)
    *libqc_app.a:desk_copy_command.cpp.o(.text .text.unlikely)
    *libqc_app.a:desk_seen_before.cpp.o(.text .text.unlikely)
    *libqc_app.a:release_window.cpp.o(.text .text.unlikely)
    *libstdc++.a:cp-demangle.o(.text .text.unlikely)
    . = ALIGN(0x10000);
  }
}
INSERT AFTER .text;
