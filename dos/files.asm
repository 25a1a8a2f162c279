; files.asm: reading SWIRL.COM's input files whole, and its one-line
; failures. Included by swirl.asm, whose constants and data it uses.
;
; Each file must be exactly as long as asked: a missing, short or long file,
; or one that cannot be read, ends the program with "SWIRL: NAME: REASON"
; and errorlevel 1. The screen is still in text mode then: every file is
; read before the mode changes.

; Reads the file named at DX into read_count segments (from read_segs),
; 64,000 bytes each at offset 0, and checks that nothing follows. A file
; that cannot be opened, is shorter or longer, or fails to read ends the
; program with its message.
read_exactly:
        mov     [file_name], dx
        mov     ax, 3D00h               ; open for reading
        int     21h
        jc      .not_opened
        mov     bx, ax
        mov     si, read_segs
        movzx   cx, byte [read_count]
.part:
        push    cx
        push    ds
        mov     ds, [si]
        xor     dx, dx
        mov     cx, PIXELS
        mov     ah, 3Fh                 ; read
        int     21h
        pop     ds
        pop     cx
        jc      .not_read
        cmp     ax, PIXELS
        jne     .short
        add     si, 2
        loop    .part
        call    check_end
        ret
.not_opened:
        mov     di, msg_missing
        jmp     .fail
.not_read:
        mov     di, msg_not_read
        jmp     .fail_open
.short:
        mov     di, msg_short
.fail_open:
        mov     ah, 3Eh
        int     21h
.fail:
        mov     si, [file_name]
        jmp     fail_file

; The file at BX (named by file_name) is at its end: a read of one more
; byte gets none. Closes it; a longer file ends the program.
check_end:
        mov     dx, spare_byte
        mov     cx, 1
        mov     ah, 3Fh
        int     21h
        jc      .not_read
        test    ax, ax
        jnz     .long
        mov     ah, 3Eh
        int     21h
        ret
.not_read:
        mov     di, msg_not_read
        jmp     .fail
.long:
        mov     di, msg_long
.fail:
        mov     ah, 3Eh
        int     21h
        mov     si, [file_name]
        jmp     fail_file

; PICTURE.PAL: exactly 768 bytes into palette.
read_palette:
        mov     dx, name_palette
        mov     [file_name], dx
        mov     ax, 3D00h
        int     21h
        jc      .not_opened
        mov     bx, ax
        mov     dx, palette
        mov     cx, 768
        mov     ah, 3Fh
        int     21h
        jc      .not_read
        cmp     ax, 768
        jne     .short
        jmp     check_end
.not_opened:
        mov     di, msg_missing
        jmp     .fail
.not_read:
        mov     di, msg_not_read
        jmp     .fail_open
.short:
        mov     di, msg_short
.fail_open:
        mov     ah, 3Eh
        int     21h
.fail:
        mov     si, name_palette
        jmp     fail_file

; Prints "SWIRL: NAME: REASON" (NAME at SI, zero-ended; REASON at DI, a
; '$'-ended line) in text mode and ends with errorlevel 1.
fail_file:
        mov     dx, msg_prefix
        mov     ah, 09h
        int     21h
.name:
        lodsb
        test    al, al
        jz      .reason
        mov     dl, al
        mov     ah, 02h
        int     21h
        jmp     .name
.reason:
        mov     dx, di
        mov     ah, 09h
        int     21h
        mov     ax, 4C01h
        int     21h

no_memory:
        mov     dx, msg_memory
        mov     ah, 09h
        int     21h
        mov     ax, 4C01h
        int     21h
