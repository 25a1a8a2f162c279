; vga.asm: the VGA in unchained 320 x 200 x 256 mode, and the frames drawn
; on it plane by plane. Included by swirl.asm, whose constants and data it
; uses.

; Mode 13h, then unchained: the sequencer's memory mode without chain 4
; (each plane addressed on its own, 64 KiB of it), the CRTC scanning bytes
; instead of double words. Offset y * 80 + x / 4 of plane x mod 4 is then
; pixel (x, y). All four planes are cleared: mode 13h cleared only the
; bytes its chained addressing reaches.
set_unchained_mode:
        mov     ax, 0013h
        int     10h
        mov     dx, SC_INDEX
        mov     ax, 0604h               ; memory mode: chain 4 off, odd/even off
        out     dx, ax
        mov     dx, CRTC_INDEX
        mov     ax, 0014h               ; underline location: double-word mode off
        out     dx, ax
        mov     ax, 0E317h              ; mode control: byte mode on
        out     dx, ax
        mov     dx, SC_INDEX
        mov     ax, 0F02h               ; map mask: all four planes
        out     dx, ax
        push    es
        mov     ax, VGA_SEGMENT
        mov     es, ax
        xor     di, di
        xor     ax, ax
        mov     cx, 8000h
        rep     stosw
        pop     es
        ret

set_text_mode:
        mov     ax, 0003h
        int     10h
        ret

; The 256 colours of palette into the DAC, from colour 0 on.
load_palette:
        mov     dx, DAC_WRITE
        xor     al, al
        out     dx, al
        mov     dx, DAC_DATA
        mov     si, palette
        mov     cx, 768
        rep     outsb
        ret

; Waits for the start of a vertical retrace: first for the end of one
; under way, so that each call waits a whole frame.
wait_retrace:
        mov     dx, STATUS_1
.in_retrace:
        in      al, dx
        test    al, 8
        jnz     .in_retrace
.not_yet:
        in      al, dx
        test    al, 8
        jz      .not_yet
        ret

; ---------------------------------------------------------------------------
; The picture again, as the previous frame and on the screen.
restore_picture:
        push    ds
        push    es
        mov     es, [frame_seg]
        mov     ds, [picture_seg]
        xor     si, si
        xor     di, di
        mov     cx, PIXELS / 2
        rep     movsw
        pop     es
        pop     ds
        ; and on to show_frame

; The previous frame (x + 320 y) onto the screen, plane by plane: byte i of
; plane p is pixel 4 i + p of the frame.
show_frame:
        push    ds
        push    es
        mov     ax, VGA_SEGMENT
        mov     es, ax
        mov     ds, [cs:frame_seg]
        mov     bl, 0                   ; the plane
.plane:
        mov     cl, bl
        mov     ah, 1
        shl     ah, cl
        mov     al, 02h                 ; map mask: plane bl alone
        mov     dx, SC_INDEX
        out     dx, ax
        movzx   si, bl
        xor     di, di
        mov     cx, PLANE_BYTES
.pixel:
        mov     al, [si]
        stosb
        add     si, 4
        loop    .pixel
        inc     bl
        cmp     bl, 4
        jne     .plane
        pop     es
        pop     ds
        ret

; One frame: the table applied to the previous frame, onto the screen. For
; plane p the map mask selects it and the plane's 16,000 entries give its
; bytes in order. Plane p's entries start at byte 32,000 p of the table:
; in the first half for planes 0 and 1, in the second for 2 and 3.
apply_table:
        push    ds
        push    es
        mov     ax, VGA_SEGMENT
        mov     es, ax
        mov     ax, [table_seg]
        mov     ds, [frame_seg]
        mov     bl, 0
.plane:
        mov     fs, ax
        test    bl, 1
        mov     si, 0
        jz      .even
        mov     si, PLANE_BYTES * 2     ; planes 1 and 3: the half's second part
.even:
        push    ax
        mov     cl, bl
        mov     ah, 1
        shl     ah, cl
        mov     al, 02h
        mov     dx, SC_INDEX
        out     dx, ax
        xor     di, di
        mov     cx, PLANE_BYTES
.entry:
        mov     dx, [fs:si]             ; the entry
        add     si, 2
        xor     al, al                  ; off the picture, or above: colour 0
        cmp     dx, OFFSCREEN
        jae     .store
        mov     bp, dx
        mov     al, [ds:bp]             ; the source pixel of the previous frame
.store:
        stosb
        loop    .entry
        pop     ax
        test    bl, 1
        jz      .same_half
        add     ax, HALF_PARAS          ; after plane 1: the second half
.same_half:
        inc     bl
        cmp     bl, 4
        jne     .plane
        pop     es
        pop     ds
        ret

; The screen back into the previous frame, through the read map select:
; byte i of plane p is pixel 4 i + p. Each frame is read back so that the
; next applies the table to what was shown, and /D writes what video memory
; holds.
read_back_screen:
        push    ds
        push    es
        mov     es, [frame_seg]
        mov     ax, VGA_SEGMENT
        mov     ds, ax
        mov     bl, 0
.plane:
        mov     ah, bl
        mov     al, 04h                 ; read map select: plane bl
        mov     dx, GC_INDEX
        out     dx, ax
        xor     si, si
        movzx   di, bl
        mov     cx, PLANE_BYTES
.pixel:
        lodsb
        mov     [es:di], al
        add     di, 4
        loop    .pixel
        inc     bl
        cmp     bl, 4
        jne     .plane
        pop     es
        pop     ds
        ret
