-- VELOR: the session hand-off, the database users and what they may see.
-- Statements end with a semicolon at the end of a line; "-- indexes" starts
-- the part that runs after the bulk load.

CREATE TABLE VELOR_SESSION (
    NAME      VARCHAR2(200),
    C_VALUE   VARCHAR2(4000),
    N_VALUE   NUMBER
);

-- Database users. The password is kept only as a salted PBKDF2-HMAC-SHA256 hash.
CREATE TABLE USUARIO_BANCO (
    USUARIO    VARCHAR2(30) PRIMARY KEY,
    SAL        BLOB NOT NULL,
    HASH       BLOB NOT NULL,
    ITERACOES  NUMBER(10) NOT NULL
);

-- Application roles (SET ROLE ... IDENTIFIED BY), hashed the same way.
CREATE TABLE PAPEL_ACESSO (
    PAPEL      VARCHAR2(30) PRIMARY KEY,
    SAL        BLOB NOT NULL,
    HASH       BLOB NOT NULL,
    ITERACOES  NUMBER(10) NOT NULL
);

CREATE TABLE USUARIO_EMPRESA (
    USUARIO         VARCHAR2(30) NOT NULL REFERENCES USUARIO_BANCO (USUARIO) ON DELETE CASCADE,
    CODIGO_EMPRESA  NUMBER(4) NOT NULL,
    PRIMARY KEY (USUARIO, CODIGO_EMPRESA)
);

-- The server's PL/SQL units installed in this database (packages and
-- standalone procedures, OBJECT_TYPE as ALL_OBJECTS shows it). A unit
-- without its row is not there: its calls fail as on a server without it.
CREATE TABLE PACOTE_SERVIDOR (
    DONO  VARCHAR2(30) NOT NULL,
    NOME  VARCHAR2(30) NOT NULL,
    TIPO  VARCHAR2(19) NOT NULL,
    PRIMARY KEY (DONO, NOME)
);

-- The companies of the connected user.
CREATE VIEW EMPRESAS_PERMITIDAS AS
    SELECT CODIGO_EMPRESA FROM USUARIO_EMPRESA WHERE USUARIO = USER();

-- indexes
CREATE INDEX IX_VELOR_SESSION_NAME ON VELOR_SESSION (NAME);
