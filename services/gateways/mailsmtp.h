// The SMTP client of the mail service over its one process-wide SMTP socket: the
// connection and one sender per command. Each sender gives 1 for a positive reply,
// MAIL_ERR_NEGATIVE for a negative one, or another failure with the buffers saying
// why (pop_talk); a reply is read with its continuation lines.
#pragma once

#include <string>

#include "mailtalk.h"

// Connects to port 25 of the host (KV_SMTP_PORT when set) and reads the greeting,
// which must begin with "220"; sets the trace switch. 1, or the failure:
// MAIL_ERR_NO_CONNECTION (the buffers hold the system's reason), MAIL_ERR_READ when
// no greeting came within the wait, else errno or MAIL_ERR_NEGATIVE.
int send_connect(const std::string& host, MailBuffers& b, bool trace);
// Closes the SMTP socket.
void smtp_close();

int smtp_send_helo(const std::string& host, MailBuffers& b);
int smtp_send_mail(const std::string& from, MailBuffers& b);
int smtp_send_rcpt(const std::string& to, MailBuffers& b);
int smtp_send_data(MailBuffers& b);
// One body line: with more set only written (smtp_send_bodyline), else sent as a
// line without a verb and its reply read.
int smtp_send_body(const std::string& line, MailBuffers& b, bool more);
// Writes the line and CR LF: 1 (status "1", text "Ok"), else 0 or MAIL_ERR_WRITE;
// a line holding CR or LF is refused with MAIL_ERR_NEGATIVE and nothing written.
int smtp_send_bodyline(const std::string& line, MailBuffers& b);
int smtp_send_quit(MailBuffers& b);
int smtp_send_reset(MailBuffers& b);
int smtp_send_verify(const std::string& address, MailBuffers& b);
int smtp_send_send(const std::string& from, MailBuffers& b);
int smtp_send_soml(const std::string& from, MailBuffers& b);
int smtp_send_saml(const std::string& from, MailBuffers& b);
int smtp_send_expn(const std::string& list, MailBuffers& b);
// "HELP", with the topic when there is one.
int smtp_send_help(const std::string& topic, MailBuffers& b);
int smtp_send_noop(MailBuffers& b);
int smtp_send_turn(MailBuffers& b);
