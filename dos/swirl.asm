; SWIRL.COM: the swirl table run as it was made to be, on a VGA in DOS.
;
; Reads VORL.DAT (the table, 64,000 little-endian 16-bit entries grouped by
; plane), PICTURE.RAW (64,000 palette indices, x + 320 y) and PICTURE.PAL
; (256 colours of three 6-bit DAC values) from the current directory, sets
; the unchained 320 x 200 x 256 mode, and applies the table to the screen
; frame after frame, once each vertical retrace.
;
;   SWIRL            runs until Esc; Space pauses, R brings the picture back
;   SWIRL /D K       applies the table K times (0 to 65535) without waiting,
;                    writes the screen to SCREEN.RAW (64,000 indices read back
;                    from video memory, x + 320 y) and exits
;
; Errorlevel 0 on success; 1 where a file is missing, short, too long or
; cannot be written, or memory is short; 2 for a bad command line. Every
; failure is one line, given in text mode.
;
; The table's layout is the unchained mode's: plane p holds the columns
; x = 4j + p, and within a plane the entries of rows 0 to 199 follow each
; other, 80 a row, which is the order of the plane's bytes in video memory.
; So one write to the map mask selects a plane, and the plane's entries are
; then stored in order, one byte each. Entry e below 64000 is the pixel at
; offset e of the previous frame; 64000 or above is colour 0.
;
; Needs a 386 (FS holds the table's segment while DS and ES hold the frame
; and the screen) and a VGA. Build, in this folder (swirl.asm includes
; files.asm and vga.asm): nasm -f bin -o SWIRL.COM swirl.asm

        cpu     386
        bits    16
        org     100h

PIXELS          equ 64000               ; 320 x 200, one byte each
PLANE_BYTES     equ 16000               ; one plane's bytes, and its entries
OFFSCREEN       equ 64000               ; the table's mark for "off the picture"
STACK_BYTES     equ 1024

; The one block allocated above the program, in paragraphs of 16 bytes:
; the table's two halves (64,000 bytes each: a read or a segment holds at
; most 64 KiB), the previous frame, and the picture kept for R.
TABLE_PARAS     equ 8000                ; 128,000 bytes
HALF_PARAS      equ 4000                ; 64,000 bytes
FRAME_PARAS     equ 4000
BLOCK_PARAS     equ TABLE_PARAS + 2 * FRAME_PARAS

VGA_SEGMENT     equ 0A000h
SC_INDEX        equ 3C4h                ; sequencer: 2 map mask, 4 memory mode
GC_INDEX        equ 3CEh                ; graphics controller: 4 read map select
CRTC_INDEX      equ 3D4h                ; 14h underline location, 17h mode control
STATUS_1        equ 3DAh                ; input status 1: bit 3 vertical retrace
DAC_WRITE       equ 3C8h
DAC_DATA        equ 3C9h

KEY_ESC         equ 1Bh
KEY_SPACE       equ 20h

section .text

start:
        ; A .COM is given all free memory. Keep what the program and its
        ; stack need, hand the rest back, and take the buffers from it.
        mov     sp, stack_top
        mov     bx, program_end
        add     bx, 15
        shr     bx, 4                   ; paragraphs from the PSP on
        mov     ah, 4Ah                 ; resize the block at ES (the PSP)
        int     21h
        jc      no_memory
        mov     bx, BLOCK_PARAS
        mov     ah, 48h                 ; allocate
        int     21h
        jc      no_memory
        mov     [table_seg], ax
        add     ax, TABLE_PARAS
        mov     [frame_seg], ax
        add     ax, FRAME_PARAS
        mov     [picture_seg], ax

        call    parse_command_line

        ; Every file is read before the screen changes, so that a message
        ; about one is seen in text mode.
        mov     dx, name_table          ; the table: two halves of 64,000
        mov     ax, [table_seg]
        mov     [read_segs], ax
        add     ax, HALF_PARAS
        mov     [read_segs + 2], ax
        mov     byte [read_count], 2
        call    read_exactly
        mov     dx, name_picture
        mov     ax, [picture_seg]
        mov     [read_segs], ax
        mov     byte [read_count], 1
        call    read_exactly
        call    read_palette

        call    set_unchained_mode
        call    load_palette
        call    restore_picture
        cmp     byte [dump_mode], 0
        jne     dump

; The effect, until Esc: a frame each vertical retrace, none while paused.
run:
        call    wait_retrace
        cmp     byte [paused], 0
        jne     .keys
        call    apply_table
        call    read_back_screen
.keys:
        mov     ah, 01h                 ; a key waiting? (ZF set: none)
        int     16h
        jz      run
        xor     ah, ah                  ; take it
        int     16h
        cmp     al, KEY_ESC
        je      .quit
        cmp     al, KEY_SPACE
        jne     .not_space
        xor     byte [paused], 1
        jmp     run
.not_space:
        or      al, 20h                 ; R or r
        cmp     al, 'r'
        jne     run
        call    restore_picture
        jmp     run
.quit:
        call    set_text_mode
        mov     ax, 4C00h
        int     21h

; /D K: K frames as fast as they go, then the screen as read back from
; video memory into SCREEN.RAW. The file is written in text mode, so that a
; failure can be said.
dump:
        mov     cx, [dump_frames]
        jcxz    .done
.frame:
        push    cx
        call    apply_table
        call    read_back_screen
        pop     cx
        loop    .frame
.done:
        call    read_back_screen        ; for K = 0 too: the screen, not the buffer
        call    set_text_mode
        mov     dx, name_screen
        xor     cx, cx                  ; normal attributes
        mov     ah, 3Ch                 ; create or truncate
        int     21h
        jc      .failed
        mov     bx, ax
        push    ds
        mov     ds, [frame_seg]
        xor     dx, dx
        mov     cx, PIXELS
        mov     ah, 40h                 ; write
        int     21h
        pop     ds
        jc      .failed_open
        cmp     ax, PIXELS              ; fewer: the disk is full
        jne     .failed_open
        mov     ah, 3Eh                 ; close, which may fail too
        int     21h
        jc      .failed
        mov     ax, 4C00h
        int     21h
.failed_open:
        mov     ah, 3Eh
        int     21h
.failed:
        mov     si, name_screen
        mov     di, msg_not_written
        jmp     fail_file

; ---------------------------------------------------------------------------
; The command line: empty, or /D K with K a decimal 0 to 65535, blanks
; around. Sets dump_mode and dump_frames; anything else is a usage error.
parse_command_line:
        mov     si, 81h
        mov     cl, [80h]               ; its length, in the PSP
        xor     ch, ch
        mov     di, si
        add     di, cx                  ; its end
        call    skip_blanks
        cmp     si, di
        je      .done                   ; nothing: the effect
        lodsb
        cmp     al, '/'
        jne     usage
        cmp     si, di
        je      usage
        lodsb
        or      al, 20h
        cmp     al, 'd'
        jne     usage
        call    skip_blanks
        cmp     si, di
        je      usage                   ; /D wants its K
        xor     bx, bx                  ; K so far
.digit:
        mov     al, [si]
        sub     al, '0'
        cmp     al, 9
        ja      .end_of_number
        mov     ax, 10
        mul     bx                      ; DX:AX = 10 K
        jc      usage                   ; past 65535
        mov     bx, ax
        mov     al, [si]
        sub     al, '0'
        xor     ah, ah
        add     bx, ax
        jc      usage
        inc     si
        cmp     si, di
        jne     .digit
.end_of_number:
        cmp     byte [si - 1], '0'      ; at least one digit was read?
        jb      usage
        cmp     byte [si - 1], '9'
        ja      usage
        call    skip_blanks
        cmp     si, di
        jne     usage                   ; something after K
        mov     [dump_frames], bx
        mov     byte [dump_mode], 1
.done:
        ret

; Moves SI past blanks and tabs, stopping at DI.
skip_blanks:
        cmp     si, di
        je      .done
        cmp     byte [si], ' '
        je      .next
        cmp     byte [si], 9
        jne     .done
.next:
        inc     si
        jmp     skip_blanks
.done:
        ret

usage:
        mov     dx, msg_usage
        mov     ah, 09h
        int     21h
        mov     ax, 4C02h
        int     21h

; ---------------------------------------------------------------------------
%include "files.asm"
%include "vga.asm"

; ---------------------------------------------------------------------------
section .data

name_table      db 'VORL.DAT', 0
name_picture    db 'PICTURE.RAW', 0
name_palette    db 'PICTURE.PAL', 0
name_screen     db 'SCREEN.RAW', 0

msg_prefix      db 'SWIRL: $'
msg_missing     db ': cannot be opened', 13, 10, '$'
msg_not_read    db ': cannot be read', 13, 10, '$'
msg_short       db ': too short', 13, 10, '$'
msg_long        db ': too long', 13, 10, '$'
msg_not_written db ': cannot be written', 13, 10, '$'
msg_memory      db 'SWIRL: not enough memory', 13, 10, '$'
msg_usage       db 'usage: SWIRL [/D K]   (K frames, 0 to 65535, into SCREEN.RAW)', 13, 10, '$'

dump_mode       db 0
paused          db 0

section .bss align=16

table_seg       resw 1
frame_seg       resw 1
picture_seg     resw 1
dump_frames     resw 1
read_segs       resw 2
read_count      resb 1
spare_byte      resb 1
file_name       resw 1
palette         resb 768
                resb (16 - (($ - $$) & 15)) & 15   ; to a paragraph
                resb STACK_BYTES        ; the stack, below stack_top
stack_top:
program_end:
